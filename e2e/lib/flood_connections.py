"""Connects to Unix sockets and closes each connection at once, over and over, from several processes.

Usage: flood_connections.py <processes> <socket> [<socket> ...]
A socket is a file path, or "@name" for an abstract name. Prints "flooding" once every process
runs; on SIGTERM each process ends and the first line printed after that is
"<attempts> <connected>": how many connections were tried and how many the sockets took.
"""
import os
import signal
import socket
import sys


def address(name):
    return "\0" + name[1:] if name.startswith("@") else name


def flood(names, report):
    attempts = connected = 0
    stop = False

    def end(*_):
        nonlocal stop
        stop = True

    signal.signal(signal.SIGTERM, end)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
    while not stop:
        for name in names:
            attempts += 1
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(address(name))
                connected += 1
            except OSError:
                pass
            s.close()
    os.write(report, f"{attempts} {connected}\n".encode())
    os._exit(0)


def main():
    count = int(sys.argv[1])
    names = sys.argv[2:]
    read, write = os.pipe()
    children = []
    for _ in range(count):
        pid = os.fork()
        if pid == 0:
            os.close(read)
            flood(names, write)
        children.append(pid)
    os.close(write)
    print("flooding", flush=True)
    signal.sigwait({signal.SIGTERM})
    for pid in children:
        os.kill(pid, signal.SIGTERM)
    attempts = connected = 0
    with os.fdopen(read) as reports:
        for line in reports:
            a, c = line.split()
            attempts += int(a)
            connected += int(c)
    for pid in children:
        os.waitpid(pid, 0)
    print(attempts, connected, flush=True)


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    main()
