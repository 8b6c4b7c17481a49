// mw-test-origin: the host's start-up without the window, with its router
// served over plain HTTP on 127.0.0.1, so a browser can load the real front end
// as the desktop edition at http://mwapp.localhost:<port>/ (Chromium resolves
// every *.localhost name to the loopback address).
//
// Prints "listening on http://127.0.0.1:<port>" on standard output once ready.
// Options: --port N (default 0: any free port).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app_context.hpp"
#include "main.hpp"

namespace {

bool read_request(int fd, mw::platform::SchemeRequest& out, int port) {
    std::string data;
    char buf[65536];
    std::size_t header_end = std::string::npos;
    while (header_end == std::string::npos) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<std::size_t>(n));
        header_end = data.find("\r\n\r\n");
        if (data.size() > 1 << 20 && header_end == std::string::npos) return false;
    }
    std::string head = data.substr(0, header_end);
    std::string body = data.substr(header_end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' ');
    auto sp2 = request_line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    out.method = request_line.substr(0, sp1);
    std::string target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    out.uri = "http://mwapp.localhost:" + std::to_string(port) + target;
    std::size_t content_length = 0;
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (strcasecmp(name.c_str(), "content-length") == 0) content_length = std::strtoull(value.c_str(), nullptr, 10);
        out.headers.emplace_back(std::move(name), std::move(value));
    }
    while (body.size() < content_length) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        body.append(buf, static_cast<std::size_t>(n));
    }
    body.resize(content_length);
    out.body = std::move(body);
    return true;
}

void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void serve_connection(int fd, int port) {
    mw::platform::SchemeRequest request;
    if (!read_request(fd, request, port)) {
        close(fd);
        return;
    }
    bool head = request.method == "HEAD";
    mw::serve_scheme_request(mw::HANDLER.get(), std::move(request), [fd, head](mw::platform::SchemeAnswer answer) {
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n";
        for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
        out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (!head) out += answer.body;
        send_all(fd, out);
        shutdown(fd, SHUT_WR);
        close(fd);
    });
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
    }
    static auto context = mw::build_app_context(mw::embedded_asset_table());
    auto host = mw::start_host(context);
    if (!host) {
        std::fprintf(stderr, "mw-test-origin: %s\n", host.message().c_str());
        return 101;
    }

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 128) != 0) {
        std::perror("mw-test-origin: listen");
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    std::printf("listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);

    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::thread(serve_connection, fd, port).detach();
    }
}
