#include "opener.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folders.hpp"
#include "platform/process.hpp"
#include "text.hpp"

namespace mw {

namespace {

// The words of `s` between runs of white space; nothing when not valid UTF-8.
std::optional<std::vector<std::string>> split_words(std::string_view s) {
    std::vector<std::string> words;
    std::size_t i = 0;
    std::size_t word_start = std::string_view::npos;
    while (i < s.size()) {
        std::size_t start = i;
        char32_t cp = 0;
        if (!next_code_point(s, i, cp)) return std::nullopt;
        if (is_unicode_space(cp)) {
            if (word_start != std::string_view::npos) words.emplace_back(s.substr(word_start, start - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = start;
        }
    }
    if (word_start != std::string_view::npos) words.emplace_back(s.substr(word_start));
    return words;
}

std::string os_error_text(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }


Status append_line(const std::string& file, const std::string& url) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return error(os_error_text(errno));
    // One write call per line, so that concurrent opens never interleave
    // inside a line of an O_APPEND file.
    std::string line = url + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return error(os_error_text(code));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && errno != EINTR) return error(os_error_text(errno));
    return ok();
}

}  // namespace

std::optional<std::string> opener_setting(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    auto trimmed = trim_unicode(*value);
    if (!trimmed || trimmed->empty()) return std::nullopt;
    return trimmed;
}

std::vector<std::string> open_command_argv(std::string_view command, const std::string& url) {
    std::vector<std::string> argv = split_words(command).value_or(std::vector<std::string>{});
    argv.push_back(url);
    return argv;
}

Status open_url(const std::string& url) { return open_url_within(url, LINK_OPENER_ANSWER); }

Status open_url_within(const std::string& url, std::chrono::milliseconds opener_answer) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return error("not a web link");

    if (auto file = opener_setting(platform::env_var("MW_DESKTOP_OPEN_FILE"))) return append_line(*file, url);

    if (auto command = opener_setting(platform::env_var("MW_DESKTOP_OPEN_CMD"))) {
        auto started = platform::start_process(open_command_argv(*command, url));
        if (!started) return error(started.message());
        return ok();
    }

    // xdg-open ends at once with a failure status when no browser takes the
    // link (no desktop, no browser registered); without this the player would
    // be told to finish signing in in a browser that never opened.
    auto opened = platform::run_process_within({"xdg-open", url}, opener_answer);
    if (!opened) return error("Could not open the browser: " + opened.message());
    if (*opened && **opened != 0) {
        return error("Could not open the browser: xdg-open could not open the link (exit status " +
                     std::to_string(**opened) + ")");
    }
    return ok();
}

}  // namespace mw
