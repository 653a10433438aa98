/*
 * Tests the static files a server hands out, by asking a real server for them over HTTP and
 * checking status, headers and body. Each fixture writes its folder first and then starts the
 * server on it, because the files are read at the start, and stops the server before it deletes
 * the folder. Requests go mostly through rawRequest, which sends a target unaltered, so that odd
 * spellings reach the server. Tables of cases drive the main tests, and the last ones check the
 * rule for content-named files, a server without a site and a folder that does not exist.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunningServer.h"
#include "TestClient.h"
#include "server/StaticSite.h"

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Response = http::response<http::string_body>;

// Sends one request exactly as written (target and all) and reads the answer.
Response rawRequest(unsigned short port, const std::string& method, const std::string& target,
                    const std::string& headers = "") {
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  // The last "\r\n" is the blank line that ends the headers, so each line in headers must bring
  // its own "\r\n". Without that the request would stay unfinished and the read below would wait
  // for an answer.
  std::string text =
      method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
  asio::write(socket, asio::buffer(text));
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // The answer to HEAD gives a Content-Length but no body. Unless told to skip it, the parser
  // would wait for bytes that do not come and the read would fail.
  parser.skip(method == "HEAD");
  http::read(socket, buffer, parser);
  return parser.release();
}

void writeFile(const fs::path& path, const std::string& text) {
  // Binary mode keeps the bytes as given on every platform. The stream is a temporary, so the file
  // is flushed and closed when this statement ends, before a server can read it.
  std::ofstream(path, std::ios::binary) << text;
}

// A built site in a fresh folder, with a secret file and a look-alike folder beside it, and links
// that point inside and outside.
class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders. A folder left by an earlier process with the same id is cleared next.
    base_ = fs::temp_directory_path() / ("ludo-site-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    site_ = base_ / "site";
    fs::create_directories(site_ / "sub");
    // Its path begins with the same characters as the site's, so a check that only compared the
    // start of the path string would let it through.
    fs::create_directories(base_ / "site-other");
    writeFile(site_ / "index.html", "<!doctype html><title>ludo</title>");
    writeFile(site_ / "ludo.js", "var Module = {};");
    // The length is given because the text holds zero bytes; without it the string would end
    // before the first character.
    writeFile(site_ / "ludo.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(site_ / "sub" / "note.txt", "inside");
    writeFile(site_ / ".hidden", "hidden");
    writeFile(base_ / "secret.txt", "SECRET");
    writeFile(base_ / "site-other" / "x.txt", "SECRET");
    // A relative link is resolved from the folder it lies in: "../secret.txt" in site leads to the
    // secret in base_, and ".." below leads to base_ itself.
    fs::create_symlink("../secret.txt", site_ / "out");
    fs::create_directory_symlink("..", site_ / "updir");
    fs::create_symlink("ludo.js", site_ / "alias.js");
    // Must come after all the files and links are written, since the server does not pick up later
    // ones.
    server_ = std::make_unique<RunningServer>(server::ServerLimits{}, site_.string());
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(base_);
  }

  fs::path base_, site_;
  std::unique_ptr<RunningServer> server_;
};

TEST_F(SiteTest, ServesTheBuildWithTypesAndValidators) {
  struct Case {
    const char* target;
    const char* type;
    const char* body;
  };
  // The query and fragment of "/ludo.js?v=2#top" play no part in finding the file, and %73 is an
  // encoded "s", so "/%73ub/note.txt" names sub/note.txt. The wasm file has no body here because a
  // C string cannot hold its zero bytes; its start is compared after the loop.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>ludo</title>"},
      {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>ludo</title>"},
      {"/ludo.js?v=2#top", "text/javascript; charset=utf-8", "var Module = {};"},
      {"/ludo.wasm", "application/wasm", nullptr},
      {"/sub/note.txt", "text/plain; charset=utf-8", "inside"},
      {"/%73ub/note.txt", "text/plain; charset=utf-8", "inside"},
      {"/alias.js", "text/javascript; charset=utf-8", "var Module = {};"},  // a link that stays inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Response r = rawRequest(server_->port(), "GET", c.target);
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r[http::field::content_type], c.type);
    EXPECT_EQ(r[http::field::cache_control], "no-cache");
    EXPECT_FALSE(r[http::field::etag].empty());
    if (c.body) EXPECT_EQ(r.body(), c.body);
  }
  EXPECT_EQ(rawRequest(server_->port(), "GET", "/ludo.wasm").body().substr(0, 4), std::string("\0asm", 4));

  // A validator that still matches gets 304 and no body. The files were read when the server
  // started: a file changed since is served as it was until the server starts again.
  std::string tag{rawRequest(server_->port(), "GET", "/ludo.js")[http::field::etag]};
  Response again = rawRequest(server_->port(), "GET", "/ludo.js", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.result_int(), 304);
  EXPECT_TRUE(again.body().empty());
  writeFile(site_ / "ludo.js", "var Module = {changed: true};");
  writeFile(site_ / "late.js", "added");
  EXPECT_EQ(rawRequest(server_->port(), "GET", "/ludo.js", "If-None-Match: " + tag + "\r\n").result_int(),
            304);
  EXPECT_EQ(rawRequest(server_->port(), "GET", "/late.js").result_int(), 404);
  // The new server is started before the assignment destroys the old one, so both run for a
  // moment, each on its own port. The port has to be asked for again afterwards.
  server_ = std::make_unique<RunningServer>(server::ServerLimits{}, site_.string());
  Response changed = rawRequest(server_->port(), "GET", "/ludo.js", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(changed.result_int(), 200);
  EXPECT_EQ(changed.body(), "var Module = {changed: true};");
  EXPECT_NE(changed[http::field::etag], tag);

  // HEAD tells the length and type without the body.
  Response head = rawRequest(server_->port(), "HEAD", "/index.html");
  EXPECT_EQ(head.result_int(), 200);
  // The length of the page written in SetUp, 34 characters, although none of them are sent.
  EXPECT_EQ(head[http::field::content_length], "34");
  EXPECT_TRUE(head.body().empty());
}

TEST_F(SiteTest, NoSpellingOfAPathLeavesTheFolder) {
  struct Case {
    const char* target;
    int status;
  };
  // 400 is for a target refused for its spelling, whether or not it would lead to a file; 404 is
  // for a well-formed one that names nothing served. So "/sub/./note.txt" gets 400 though it would
  // stay inside, while "/%252e%252e/secret.txt" decodes to the plain name "%2e%2e" and gets 404.
  const Case cases[] = {
      {"/../secret.txt", 400},
      {"/sub/../../secret.txt", 400},
      {"/sub/./note.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/%2E%2E%2Fsecret.txt", 400},
      {"/..%2fsecret.txt", 400},
      {"/sub%2f..%2f..%2fsecret.txt", 400},
      {"/..%5csecret.txt", 400},
      {"/sub%2fnote.txt", 400},  // an encoded slash, even to a file that is there
      {"/sub%2Fnote.txt", 400},
      {"/sub%5Cnote.txt", 400},
      {"/sub\\..\\..\\secret.txt", 400},
      {"/../site-other/x.txt", 400},
      {"/index.html%00.js", 400},
      {"/%zz", 400},
      {"/%4", 400},
      {"//secret.txt", 400},
      {"secret.txt", 400},
      {"http://127.0.0.1/../secret.txt", 400},
      {"/.hidden", 400},
      {"/%2ehidden", 400},
      {"/%252e%252e/secret.txt", 404},  // decoded once only: a name that is not there
      {"/out", 404},                    // a link to a file outside
      {"/updir/secret.txt", 404},       // a link to the folder above
      {"/updir/site-other/x.txt", 404},
      {"/sub", 404},  // a folder is not a file
      {"/missing.js", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Response r = rawRequest(server_->port(), "GET", c.target);
    EXPECT_EQ(r.result_int(), c.status);
    // Both files outside the site contain this word, so a leak shows even when the status is the
    // expected one.
    EXPECT_EQ(r.body().find("SECRET"), std::string::npos);
    EXPECT_TRUE(r[http::field::etag].empty());
  }
}

TEST_F(SiteTest, MethodsHealthAndWebSocketShareThePort) {
  // The file asked for exists, so the 405 is about the method and not about a missing file.
  for (const char* method : {"POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    Response r = rawRequest(server_->port(), method, "/index.html", "Content-Length: 0\r\n");
    EXPECT_EQ(r.result_int(), 405);
    EXPECT_EQ(r[http::field::allow], "GET, HEAD");
  }
  EXPECT_EQ(TestClient::httpGet(server_->port(), "/health"), std::make_pair(200, std::string("ok\n")));
  EXPECT_EQ(TestClient::httpGet(server_->port(), "/metrics").first, 200);
  TestClient client(server_->port());
  EXPECT_TRUE(client.hello().is_object());
  EXPECT_NE(server_->log().find("serving the browser game from"), std::string::npos);
}

// A build's site: content-named files beside the page, each with compressed copies, as the browser
// build writes it.
class BuildSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = fs::temp_directory_path() / ("ludo-build-" + std::to_string(getpid()));
    fs::remove_all(site_);
    fs::create_directories(site_);
    // The compressed copies hold plain marker texts, not compressed data, so the body tells which
    // file was sent. The page has only a gzip copy and sw.js only a brotli one, to test falling
    // back. notes.gz has no file "notes" beside it and so counts as a file of its own.
    for (const auto& [name, text] :
         std::initializer_list<std::pair<const char*, const char*>>{{"index.html", "<!doctype html>page"},
                                                                    {"index.html.gz", "GZ-PAGE"},
                                                                    {"ludo.0123abcd45.js", "script"},
                                                                    {"ludo.0123abcd45.js.br", "BR-SCRIPT"},
                                                                    {"ludo.0123abcd45.js.gz", "GZ-SCRIPT"},
                                                                    {"sw.js", "worker"},
                                                                    {"sw.js.br", "BR-WORKER"},
                                                                    {"favicon.ico", "ICON"},
                                                                    {"notes.gz", "a download of its own"}})
      writeFile(site_ / name, text);
    server_ = std::make_unique<RunningServer>(server::ServerLimits{}, site_.string());
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(site_);
  }
  Response get(const std::string& target, const std::string& accept) {
    // An empty accept leaves the header out altogether, which differs from sending it with no
    // value.
    return rawRequest(server_->port(), "GET", target,
                      accept.empty() ? "" : "Accept-Encoding: " + accept + "\r\n");
  }

  fs::path site_;
  std::unique_ptr<RunningServer> server_;
};

// Each browser gets the best copy it accepts, marked so that caches keep the copies apart; the files
// named by their content are kept for good, the rest revalidated.
TEST_F(BuildSiteTest, SendsTheBestCopyTheBrowserAcceptsWithItsCacheRule) {
  struct Case {
    const char* target;
    const char* accept;
    const char* body;
    const char* encoding;
    bool vary;
    bool forGood;
  };
  // Brotli wins over gzip wherever both are accepted, whatever their order in the header, and q=0
  // refuses a coding: "br;q=0, gzip;q=0.5" gets the gzip copy. vary is true for every file that
  // has a copy, even when the plain one is sent, because another browser would get a different
  // body from the same address.
  const Case cases[] = {
      {"/ludo.0123abcd45.js", "gzip, deflate, br", "BR-SCRIPT", "br", true, true},
      {"/ludo.0123abcd45.js", "gzip", "GZ-SCRIPT", "gzip", true, true},
      {"/ludo.0123abcd45.js", "br;q=0, gzip;q=0.5", "GZ-SCRIPT", "gzip", true, true},
      {"/ludo.0123abcd45.js", "br;q=0.0, gzip;q=0", "script", "", true, true},
      {"/ludo.0123abcd45.js", "*", "BR-SCRIPT", "br", true, true},
      {"/ludo.0123abcd45.js", "", "script", "", true, true},
      {"/ludo.0123abcd45.js", "identity", "script", "", true, true},
      {"/", "gzip, br", "GZ-PAGE", "gzip", true, false},
      {"/sw.js", "gzip, br", "BR-WORKER", "br", true, false},
      {"/sw.js", "gzip", "worker", "", true, false},
      {"/favicon.ico", "gzip, br", "ICON", "", false, false},
      {"/notes.gz", "gzip", "a download of its own", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " accepting \"" + c.accept + "\"");
    Response r = get(c.target, c.accept);
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r.body(), c.body);
    // A field that is absent reads as empty, so "" in the table means the answer carries no
    // encoding.
    EXPECT_EQ(r[http::field::content_encoding], c.encoding);
    EXPECT_EQ(r[http::field::vary], c.vary ? "Accept-Encoding" : "");
    EXPECT_EQ(r[http::field::cache_control], c.forGood ? "public, max-age=31536000, immutable" : "no-cache");
  }
  EXPECT_EQ(get("/ludo.0123abcd45.js.br", "").result_int(), 404) << "a copy is no file of its own";
  EXPECT_EQ(get("/favicon.ico", "")[http::field::content_type], "image/x-icon");

  // Each copy has its own validator, and a validator of one copy does not match another.
  const std::string brTag{get("/sw.js", "br")[http::field::etag]};
  const std::string plainTag{get("/sw.js", "")[http::field::etag]};
  EXPECT_NE(brTag, plainTag);
  EXPECT_EQ(
      rawRequest(server_->port(), "GET", "/sw.js", "Accept-Encoding: br\r\nIf-None-Match: " + brTag + "\r\n")
          .result_int(),
      304);
  // Without Accept-Encoding the plain file is chosen, and its tag is not brTag, so the whole body
  // is sent again. A 304 here would let a cache use the brotli bytes for a browser that did not
  // ask for them.
  EXPECT_EQ(rawRequest(server_->port(), "GET", "/sw.js", "If-None-Match: " + brTag + "\r\n").result_int(),
            200);
  Response head = rawRequest(server_->port(), "HEAD", "/ludo.0123abcd45.js", "Accept-Encoding: gzip\r\n");
  // The length of the copy "GZ-SCRIPT", 9, and not that of the plain "script", 6.
  EXPECT_EQ(head[http::field::content_length], "9");
  EXPECT_EQ(head[http::field::content_encoding], "gzip");
}

TEST(SiteNames, TellsTheNamesThatChangeWithTheirContent) {
  // Such names are cached for a year without asking again, so a name wrongly accepted would leave
  // browsers with an old file. The shortest content part accepted here has eight hexadecimal
  // digits.
  for (const char* yes : {"ludo.0123abcd45.js", "icon-192.deadbeef.png", "a.b.0123456789abcdef.wasm"})
    EXPECT_TRUE(server::StaticSite::contentNamed(yes)) << yes;
  // Refused in turn: no content part, twice; seven digits; capitals; nothing before the content
  // part; nothing after its dot; no name in front of it; and a "g", which is no hexadecimal digit.
  for (const char* no : {"ludo.js", "index.html", "ludo.0123abc.js", "ludo.0123ABCD45.js", ".0123abcd45.js",
                         "ludo.0123abcd45.", "0123abcd45.js", "ludo.0123abcg45.js"})
    EXPECT_FALSE(server::StaticSite::contentNamed(no)) << no;
}

TEST(SiteWithout, AServerWithoutASiteServesNoFiles) {
  RunningServer server;
  EXPECT_EQ(TestClient::httpGet(server.port(), "/").first, 404);
  EXPECT_EQ(TestClient::httpGet(server.port(), "/index.html").first, 404);
  // Shows that the server is up, so the 404s above are about files.
  EXPECT_EQ(TestClient::httpGet(server.port(), "/health").first, 200);
}

TEST(SiteWithout, AFolderThatIsNotThereIsRefused) {
  // The constructor itself throws, so a wrong folder is noticed at the start and not at the first
  // request. The name is relative to the working directory and must not exist there.
  EXPECT_THROW(server::StaticSite("no-such-folder-for-the-site"), std::runtime_error);
}

}  // namespace
