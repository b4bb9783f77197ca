// The embedded page table against the page build it was packed from, the asset protocol's
// answers (status, MIME type, policy header) for known, unknown and encoded addresses, and the
// table of the shell's page scripts against src/shell/scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "config/app_config.hpp"
#include "config/assets.hpp"
#include "shell/asset_response.hpp"
#include "shell/page_scripts.hpp"

namespace fs = std::filesystem;

namespace {

// Reads the file in binary mode so its bytes compare exactly with the decompressed asset bytes.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Walks the page build folder recursively and checks that each regular file is packed under "/"
// plus its path relative to that folder, and that it decompresses to the file's exact bytes. The
// set of packed keys must then equal the set of built keys, so the table holds nothing extra
// either.
TEST(EmbeddedAssets, EveryBuiltFileIsPackedUnderItsKeyWithItsBytes) {
  const fs::path dist = DOVANTA_UI_DIST;
  std::set<std::string> built;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    // generic_string uses forward slashes on every platform, so a file at assets/index-x.js gets
    // the key "/assets/index-x.js", whatever the host's separator.
    const std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
    built.insert(key);
    const auto* asset = dv::config::find_asset(key);
    // ASSERT ends the test at the first missing key, because the next line dereferences the asset.
    ASSERT_NE(asset, nullptr) << key;
    const auto bytes = dv::config::decompress_asset(*asset);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, read_file(entry.path())) << key;
  }
  std::set<std::string> packed;
  for (const auto& asset : dv::config::embedded_assets()) packed.insert(asset.key);
  // This comparison also runs from the packed side, so it catches an entry whose file is no longer
  // in the build.
  EXPECT_EQ(packed, built);
  EXPECT_TRUE(packed.count("/index.html"));
  EXPECT_TRUE(packed.count("/favicon.png"));
}

// The decoder must report failure both for bytes that are not a stream at all and for a real
// stream cut short. Neither case may return partial text.
TEST(EmbeddedAssets, DamagedStreamIsReportedNotReturned) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
  const dv::config::EmbeddedAsset broken{"/broken.js", garbage, sizeof garbage};
  EXPECT_FALSE(dv::config::decompress_asset(broken).has_value());
  // This borrows the real index.html data but claims a length of three bytes, so the stream starts
  // correctly and ends early.
  const dv::config::EmbeddedAsset truncated{"/index.html", dv::config::find_asset("/index.html")->data, 3};
  EXPECT_FALSE(dv::config::decompress_asset(truncated).has_value());
}

// Each packed key, placed after the app scheme and host, must come back with status 200 and the
// same decompressed bytes. The policy header must appear exactly when the key ends in ".html".
TEST(AssetProtocol, EveryPackedFileIsServedWithItsTypeAndOnlyTheDocumentCarriesThePolicy) {
  for (const auto& asset : dv::config::embedded_assets()) {
    const std::string key = asset.key;
    const auto response = dv::shell::asset_response_for("dovanta://localhost" + key);
    EXPECT_EQ(response.status, 200) << key;
    EXPECT_EQ(response.body, *dv::config::decompress_asset(asset)) << key;
    // Only HTML documents carry the content security policy; scripts, styles and images are served
    // without it.
    const bool html = key.ends_with(".html");
    EXPECT_EQ(response.content_security_policy.has_value(), html) << key;
    if (html) {
      EXPECT_EQ(*response.content_security_policy, dv::config::content_security_policy());
    }
  }
}

// The type depends only on the exact lowercase ending after a dot. A bare "html" with no dot, an
// uppercase ".HTML" and any unknown ending all fall back to application/octet-stream.
TEST(AssetProtocol, MimeTypesByEnding) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},          {"/assets/index-x.js", "text/javascript"},
      {"/assets/index-x.css", "text/css"},   {"/favicon.png", "image/png"},
      {"/a.svg", "image/svg+xml"},           {"/a.json", "application/json"},
      {"/a.woff2", "font/woff2"},            {"/a.bin", "application/octet-stream"},
      {"/html", "application/octet-stream"}, {"/a.HTML", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(dv::config::mime_type_for(path), type) << path;
}

// Lookup uses the path text after the host exactly as given: there is no index fallback, no case
// folding, no resolving of dot segments and no percent decoding. Only the one scheme and host are
// served, and every other address gets 404 with no policy header.
TEST(AssetProtocol, AddressesOutsideTheTableAreNotFound) {
  const char* cases[] = {
      "dovanta://localhost/",                     // no index fallback
      "dovanta://localhost",                      // no path at all
      "dovanta://localhost/index.htm",            //
      "dovanta://localhost/INDEX.HTML",           // keys are exact
      "dovanta://localhost/assets/../index.html", // no normalising
      "dovanta://localhost/%2e%2e/index.html",    // no decoding
      "dovanta://localhost/assets/..%2findex.html",
      "dovanta://localhost/%69ndex.html",
      "dovanta://localhost//index.html",
      "dovanta://localhost.evil/index.html",      // another host of our scheme
      "dovanta://otherhost/index.html",
      "https://localhost/index.html",             // another scheme
      "",
  };
  for (const char* uri : cases) {
    const auto response = dv::shell::asset_response_for(uri);
    EXPECT_EQ(response.status, 404) << uri;
    EXPECT_FALSE(response.content_security_policy.has_value()) << uri;
  }
}

// A query after "?" or a fragment after "#" is dropped before lookup, so both addresses resolve to
// /index.html and get the HTML type and the policy.
TEST(AssetProtocol, QueryAndFragmentAreNotPartOfThePath) {
  for (const char* uri : {"dovanta://localhost/index.html?view=month", "dovanta://localhost/index.html#/people"}) {
    const auto response = dv::shell::asset_response_for(uri);
    EXPECT_EQ(response.status, 200) << uri;
    EXPECT_EQ(response.mime_type, "text/html") << uri;
    EXPECT_TRUE(response.content_security_policy.has_value()) << uri;
  }
}

// The whole policy text is compared, directive order included. script-src allows only 'self', so
// the page runs no inline script, while style-src still allows inline styles.
TEST(ContentSecurityPolicy, DirectivesInOrderWithoutInlineScripts) {
  const std::string csp = dv::config::content_security_policy();
  EXPECT_EQ(csp,
            "default-src 'self'; connect-src 'self' ipc: https://www.quenwick.example https://quenwick.example; "
            "img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'");
}

// The page scripts are read from the source tree rather than the page build, because they are
// packed into a table of their own.
const fs::path kPageScripts = fs::path(DOVANTA_SOURCE_DIR) / "src" / "shell" / "scripts";

// Each file directly in the scripts folder must be in the page-script table under "/" plus its
// file name, with identical bytes. The table must hold no other key.
TEST(PageScripts, EveryScriptFileIsPackedWithItsBytes) {
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(kPageScripts)) {
    const std::string key = "/" + entry.path().filename().string();
    files.insert(key);
    const auto* asset = dv::config::find_asset(dv::config::page_script_assets(), key);
    ASSERT_NE(asset, nullptr) << key;
    EXPECT_EQ(dv::config::decompress_asset(*asset), read_file(entry.path())) << key;
  }
  std::set<std::string> packed;
  for (const auto& asset : dv::config::page_script_assets()) packed.insert(asset.key);
  EXPECT_EQ(packed, files);
  // The two tables are apart: no script is served to the page as a file, and no page file is a script.
  EXPECT_EQ(dv::config::find_asset("/bridge.js"), nullptr);
  EXPECT_EQ(dv::config::find_asset(dv::config::page_script_assets(), "/index.html"), nullptr);
}

// Each script accessor must return its file wrapped as a function expression that is called at
// once: "(" + file + "\n)(" + arguments + ");". The newline before ")" keeps a line comment at the
// end of the file from swallowing the closing parenthesis.
TEST(PageScripts, EachScriptCallsItsFilesFunctionWithItsArguments) {
  // The opener script's argument is product.json's openableSchemes value serialised with dump(),
  // so this test fails if the script and the product file drift apart.
  const auto product = nlohmann::json::parse(read_file(fs::path(DOVANTA_SOURCE_DIR) / "config" / "product.json"));
  const struct {
    std::string_view script;
    const char* file;
    std::string arguments;
  } cases[] = {
      {dv::shell::bridge_script(), "bridge.js", ""},
      {dv::shell::bridge_world_script(), "bridge_world.js", R"("dovanta_ipc")"},
      {dv::shell::dialog_page_script(), "dialog.js", ""},
      {dv::shell::opener_page_script(), "opener.js", product.at("openableSchemes").dump()},
      {dv::shell::page_paper_script(), "page_paper.js", ""},
  };
  for (const auto& c : cases) {
    // For bridge_world.js with file text T, the expected script is "(T\n)(\"dovanta_ipc\");".
    EXPECT_EQ(c.script, "(" + read_file(kPageScripts / c.file) + "\n)(" + c.arguments + ");") << c.file;
  }
}

}  // namespace
