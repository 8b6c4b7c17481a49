/*
 * Decides, from the times of recent reloads, whether an ended page is loaded again or given up on,
 * and words the result as a log line and an HTML page. The reload times and the stopped flag are
 * shared by on_end and try_again without a lock, so calls must not overlap. The two text functions
 * keep no state.
 */
#include "page_restarts.hpp"

namespace mw::platform {

PageRecovery PageRestarts::on_end(PageEnd end, Clock::time_point now) {
    if (end == PageEnd::EndedByHost || stopped_) return PageRecovery::Nothing;
    while (!reloads_.empty() && now - reloads_.front() >= RELOAD_SPAN) reloads_.pop_front();
    // Expired times are gone by now, oldest first, which relies on `now` never going back. With
    // reloads at 0, 10 and 20 s, an end at 59 s stops the page, while one at 60 s drops the first
    // and reloads.
    if (reloads_.size() >= MAX_RELOADS) {
        // Stays set however much time passes; only try_again clears it.
        stopped_ = true;
        return PageRecovery::ShowStopped;
    }
    reloads_.push_back(now);
    return PageRecovery::Reload;
}

void PageRestarts::try_again() {
    // Were the old times kept, the next crash could lead straight back to the stopped page.
    reloads_.clear();
    stopped_ = false;
}

std::string page_end_line(PageEnd end, PageRecovery recovery) {
    std::string line = "[mw-desktop] the page's web process ";
    switch (end) {
        case PageEnd::Crashed: line += "crashed"; break;
        case PageEnd::MemoryLimit: line += "exceeded its memory limit"; break;
        case PageEnd::EndedByHost: line += "was ended by the host"; break;
    }
    switch (recovery) {
        case PageRecovery::Reload: line += "; reloading the start page"; break;
        case PageRecovery::ShowStopped:
            // Built from the limits themselves, so the line reads "3 reloads in 60 s already".
            line += "; " + std::to_string(PageRestarts::MAX_RELOADS) + " reloads in " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(PageRestarts::RELOAD_SPAN).count()) +
                    " s already, showing the stopped page";
            break;
        case PageRecovery::Nothing: break;
    }
    return line;
}

std::string page_stopped_html(const std::string& start_url) {
    // The same look as the host's sign-in pages; no script, so that a page
    // the engine can hardly run still shows, and "Try again" is a plain link.
    return "<!doctype html><meta charset=utf-8><title>Menhirwarden</title><style>body{font:16px "
           "system-ui,sans-serif;background:#121923;color:#e6f4ff;display:grid;place-items:center;min-height:90vh}main{"
           "text-align:center;max-width:36em}a.again{display:inline-block;margin-top:1em;padding:.5em 1.5em;"
           "border-radius:6px;background:#e6f4ff;color:#121923;text-decoration:none;font-weight:600}a.again:focus{"
           "outline:3px solid #7cc4ff;outline-offset:2px}</style><main><h1>The game stopped</h1><p>The game's page "
           "stopped several times in a short while, so Menhirwarden did not start it again.</p><p>If it keeps "
           "stopping, close Menhirwarden and start it again. If that does not help, tell the admins on the game's "
           "Discord (discord.gg/menhirwarden) what you were doing when it stopped.</p><a class=again href=\"" +
           start_url + "\">Try again</a></main>";
}

}  // namespace mw::platform
