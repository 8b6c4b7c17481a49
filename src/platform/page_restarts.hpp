// What the host does when the process behind the game's page ends.
//
// Offers: the choice between reloading the start page, showing the host's own
// "stopped" page, and doing nothing; the log line for each end; the stopped
// page itself. A page that keeps dying is reloaded at most MAX_RELOADS times
// in RELOAD_SPAN, so a page that dies as it starts never loops. Plain logic:
// the clock is handed in.
// Leaves out: the engine's signal and the reload itself (webview.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace mw::platform {

// Why the page's process ended.
enum class PageEnd {
    Crashed,
    MemoryLimit,  // the engine ended it for using too much memory
    EndedByHost,  // the host ended it itself (on quitting, say)
};

enum class PageRecovery {
    Reload,       // load the start page again
    ShowStopped,  // too many reloads lately: show the stopped page
    Nothing,
};

class PageRestarts {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t MAX_RELOADS = 3;
    static constexpr Clock::duration RELOAD_SPAN = std::chrono::seconds(60);

    // What to do about the page's process ending at `now`.
    PageRecovery on_end(PageEnd end, Clock::time_point now);
    // The player left the stopped page for the game: a fresh start, with
    // every reload to come.
    void try_again();
    // The stopped page is up (its own process ending is left alone, or a
    // page that cannot even show it would loop as well).
    bool stopped() const { return stopped_; }

private:
    std::deque<Clock::time_point> reloads_;  // within the last RELOAD_SPAN
    bool stopped_ = false;
};

// The host's line on its standard error for an end and what it does about it.
std::string page_end_line(PageEnd end, PageRecovery recovery);

// The host's own page when the game's page keeps stopping: plain words, what
// to do, and a link back to `start_url`, which goes into an attribute as it
// stands (the host's own address, never outside text).
std::string page_stopped_html(const std::string& start_url);

}  // namespace mw::platform
