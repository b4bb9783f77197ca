#!/usr/bin/env python3
"""Checks that every module the CMake build asks for comes from a Debian package that
scripts/setup.sh installs, so a package installed by hand cannot hide a broken set-up.

For each `pkg_check_modules` module the .pc file is found through pkg-config, for each
`find_package` name its CMake config file (or CMake's own Find module); `dpkg -S` then names the
package that owns the file, which must be in setup.sh's list or be a direct dependency of a package
in it. Exits 1 with one line per module that fails.
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Modules that only take their name after these keywords are options, not modules.
PKG_OPTIONS = {"REQUIRED", "QUIET", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH", "IMPORTED_TARGET", "GLOBAL"}


def cmake_calls(text, command):
    """Argument lists of every call of `command` in CMake source, comments removed."""
    text = re.sub(r"#[^\n]*", "", text)
    return [m.group(1).split() for m in re.finditer(rf"\b{command}\s*\(([^)]*)\)", text, re.IGNORECASE)]


def build_modules():
    """(kind, name) for every pkg-config module and CMake package of the build's CMake files."""
    modules = []
    for path in sorted(glob.glob(os.path.join(ROOT, "**", "CMakeLists.txt"), recursive=True)):
        if "node_modules" in path or os.sep + "build" in path[len(ROOT):]:
            continue
        text = open(path, encoding="utf-8").read()
        for args in cmake_calls(text, "pkg_check_modules"):
            for arg in args[1:]:
                if arg not in PKG_OPTIONS:
                    modules.append(("pkg-config", re.split(r"[<>=]", arg)[0]))
        for args in cmake_calls(text, "find_package"):
            modules.append(("cmake", args[0]))
    return modules


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def multiarch():
    return run("dpkg-architecture", "-qDEB_HOST_MULTIARCH") or run("gcc", "-print-multiarch") or ""


def module_file(kind, name):
    """The file on this machine that provides the module, or None."""
    if kind == "pkg-config":
        return run("pkg-config", "--path", name)
    arch = multiarch()
    roots = [f"/usr/lib/{arch}/cmake", "/usr/lib/cmake", "/usr/share/cmake", "/usr/local/lib/cmake"]
    names = [f"{name}Config.cmake", f"{name.lower()}-config.cmake"]
    for root in roots:
        for file_name in names:
            hits = sorted(glob.glob(os.path.join(root, "*", file_name)) + glob.glob(os.path.join(root, "*", "*", file_name)))
            if hits:
                return hits[0]
    # Packages that CMake itself finds (Threads, PkgConfig) come with CMake's Find modules.
    hits = sorted(glob.glob(f"/usr/share/cmake-*/Modules/Find{name}.cmake"))
    return hits[0] if hits else None


def owner(path):
    """The Debian package that owns `path` (merged /usr folders tried both ways), or None."""
    candidates = [path, os.path.realpath(path)]
    for candidate in list(candidates):
        if candidate.startswith("/usr/lib/"):
            candidates.append(candidate[len("/usr"):])
        elif candidate.startswith("/lib/"):
            candidates.append("/usr" + candidate)
    for candidate in candidates:
        answer = run("dpkg", "-S", candidate)
        if answer:
            return answer.split(":", 1)[0].split(",")[0].strip()
    return None


def dependencies(package):
    """The direct dependencies of an installed package (alternatives included)."""
    depends = run("dpkg-query", "-W", "-f=${Depends}", package) or ""
    names = set()
    for part in re.split(r"[,|]", depends):
        part = part.strip()
        if part:
            names.add(re.split(r"[\s:(]", part)[0])
    return names


def main():
    # `--setup FILE` asks another copy of the set-up script (used by the check's own test).
    setup = sys.argv[2] if len(sys.argv) == 3 and sys.argv[1] == "--setup" else os.path.join(ROOT, "scripts", "setup.sh")
    listed = (run("bash", setup, "--print-packages") or "").split()
    if not listed:
        print(f"check-packages: {setup} --print-packages listed nothing", file=sys.stderr)
        return 1
    covered = set(listed)
    for package in listed:
        covered |= dependencies(package)

    failures = []
    for kind, name in build_modules():
        path = module_file(kind, name)
        if path is None:
            failures.append(f"{kind} module {name}: not found on this machine; add the Debian package that provides it to scripts/setup.sh")
            continue
        package = owner(path)
        if package is None:
            failures.append(f"{kind} module {name}: {path} belongs to no Debian package; scripts/setup.sh cannot install it")
        elif package not in covered:
            failures.append(f"{kind} module {name}: its package {package} is not installed by scripts/setup.sh; add {package} to its list")
    for line in failures:
        print(f"check-packages: {line}", file=sys.stderr)
    if not failures:
        print(f"check-packages: every module of the build comes from a package that scripts/setup.sh installs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
