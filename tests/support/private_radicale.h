// A CalDAV and CardDAV server of the test's own: Debian's radicale on a loopback port that the
// system hands out, its collections in a temporary folder, any user name and password taken
// (no authentication), and requests made to it as a phone makes them.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_kit.h"

// The server inherits the test's whole environment through this, and POSIX leaves its declaration
// to the program.
extern char** environ;

namespace pw::testing {

// What Request() makes of an answer. Status stays 0, with no headers or body, both when the
// connection fails and when the text that came back is not a complete HTTP/1.x head.
struct HttpReply {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// The constructor blocks until the server is ready or has failed, and afterwards exactly one of
// the two holds: port() is non-zero, or skip_reason() is not empty. A test therefore looks at
// skip_reason() before it makes requests. Each request opens a connection of its own, so no state
// is kept between calls but the server's.
class PrivateRadicale {
 public:
  static constexpr const char* kProgram = "/usr/bin/radicale";

  // Starts the server; when that cannot be done, skip_reason() says why.
  PrivateRadicale() { Start(); }
  ~PrivateRadicale() {
    // Only a child that is still ours is signalled: with pid_ at -1, kill() would address every
    // process it may reach. Waiting for the end comes before the folder is removed, so that the
    // server no longer writes there.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
      // The overload with an error code keeps a failed removal from throwing out of the
      // destructor.
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  // A copy would hold the same process and folder, and the first of the two to go would take them
  // from the other.
  PrivateRadicale(const PrivateRadicale&) = delete;
  PrivateRadicale& operator=(const PrivateRadicale&) = delete;

  const std::string& skip_reason() const { return skip_reason_; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT/"
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // What the server logged, for a failure's message.
  std::string Log() const { return ReadFile(dir_ + "/radicale.log"); }

  // One request with a body; `path` begins with "/". The user "me" with any password.
  HttpReply Request(const std::string& method, const std::string& path,
                    const std::string& body = "",
                    const std::vector<std::string>& headers = {}) const {
    HttpReply reply;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return reply;
    }
    // "Connection: close" matters to the read loop below, which takes the server's closing of the
    // connection as the end of the answer. The length counts bytes and is sent as 0 for an empty
    // body.
    std::string request = method + " " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                          "\r\nAuthorization: Basic bWU6c2VjcmV0\r\n"  // me:secret
                          "Connection: close\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n";
    for (const std::string& h : headers) request += h + "\r\n";
    request += "\r\n" + body;
    // A socket may take only part of the request, so writing goes on from what was taken. After an
    // error the answer is still read, if there is one.
    for (size_t done = 0; done < request.size();) {
      const ssize_t n = write(fd, request.data() + done, request.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    std::string text;
    char buffer[1 << 14];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    const size_t head_end = text.find("\r\n\r\n");
    if (text.rfind("HTTP/1.", 0) != 0 || head_end == std::string::npos) return reply;
    // The code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 207 Multi-Status" gives
    // 207; atoi stops at the blank.
    reply.status = std::atoi(text.c_str() + 9);
    // Starts after the status line. The last header ends at head_end itself, which puts pos two
    // past it and ends the loop; an answer without headers never enters it.
    size_t pos = text.find("\r\n") + 2;
    while (pos < head_end) {
      const size_t end = text.find("\r\n", pos);
      const std::string line = text.substr(pos, end - pos);
      if (const size_t colon = line.find(':'); colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A name that comes twice keeps its last value. Quotes stay, so an entity tag is held with
        // them.
        reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      pos = end + 2;
    }
    reply.body = text.substr(head_end + 4);
    return reply;
  }

  // The items of a collection ("/me/NAME/") by file name, as GET gives them.
  std::map<std::string, std::string> Items(const std::string& collection) const {
    std::map<std::string, std::string> items;
    // Depth 1 asks for the collection and its direct members.
    const HttpReply list = Request("PROPFIND", collection,
                                   "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop>"
                                   "<getetag/></prop></propfind>",
                                   {"Depth: 1", "Content-Type: application/xml"});
    // Matches only elements without a namespace prefix or attributes.
    static const std::regex kHref("<href>([^<]*)</href>");
    for (auto m = std::sregex_iterator(list.body.begin(), list.body.end(), kHref);
         m != std::sregex_iterator(); ++m) {
      const std::string href = (*m)[1];
      // The collection lists itself too and is dropped here: for "/me/cal/", the href "/me/cal/"
      // is skipped and "/me/cal/a.ics" is kept as "a.ics". Names stay as the href spells them,
      // with no decoding.
      if (href.size() <= collection.size() || href.rfind(collection, 0) != 0) continue;
      items[href.substr(collection.size())] = Request("GET", href).body;
    }
    return items;
  }

  // The entity tag of an item, which changes whenever the item does.
  std::string Etag(const std::string& href) const {
    const HttpReply head = Request("GET", href);
    const auto tag = head.headers.find("etag");
    // Empty when the request failed or the answer had no tag.
    return tag == head.headers.end() ? "" : tag->second;
  }

 private:
  void Start() {
    if (access(kProgram, X_OK) != 0) {
      skip_reason_ = "radicale is not installed (tools/install-deps)";
      return;
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/planwick-radicale-XXXXXX";
    dir_ = mkdtemp(tmpl);
    const std::string log = dir_ + "/radicale.log", store = dir_ + "/collections";
    // Port 0: the system chooses a free one, which the server then names in its log.
    const std::string folder = "--storage-filesystem-folder=" + store;
    const char* argv[] = {
        kProgram,          "--config",    "",     "--server-hosts",  "127.0.0.1:0",
        folder.c_str(),    "--auth-type", "none", "--logging-level", "info",
        "--no-server-ssl", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after the log is opened as descriptor 1, so both output streams share one file and one
    // write position.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawn(&pid_, kProgram, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // The value of pid_ is unspecified after a failed spawn, and the destructor acts on any
      // positive one.
      pid_ = -1;
      skip_reason_ = "radicale could not be started";
      return;
    }
    static const std::regex kListening("Listening on '\\[?127\\.0\\.0\\.1\\]?:([0-9]+)'");
    // Up to 400 rounds of 25 ms, about ten seconds, each reading the whole log again.
    for (int i = 0; i < 400 && port_ == 0; ++i) {
      std::smatch m;
      const std::string text = ReadFile(log);
      // The port alone is not enough: port_ is set only once the log also says that the server is
      // ready.
      if (std::regex_search(text, m, kListening) &&
          text.find("Radicale server ready") != std::string::npos) {
        port_ = std::stoi(m[1]);
        break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // waitpid has reaped the child, so its number may pass to another process and must not be
        // signalled later.
        pid_ = -1;
        skip_reason_ = "radicale ended at once: " + text;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // The process still runs in this case; pid_ is kept so that the destructor ends it.
    if (port_ == 0) skip_reason_ = "radicale did not become ready: " + ReadFile(log);
  }

  std::string dir_;
  std::string skip_reason_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace pw::testing
