// What the host does when the page's process ends: reload, at most three
// times in a minute, then its own stopped page; never after ending it itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/page_restarts.hpp"

using mw::platform::PageEnd;
using mw::platform::PageRecovery;
using mw::platform::PageRestarts;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Gives readable words for the failure messages of the step table below.
const char* name_of(PageRecovery r) {
    switch (r) {
        case PageRecovery::Reload: return "reload";
        case PageRecovery::ShowStopped: return "stopped page";
        case PageRecovery::Nothing: return "nothing";
    }
    // Reached only by a value without a case above, such as an enumerator added later, which would
    // show as "?" in a failure message.
    return "?";
}

// One end of the page's process, at `at` on a fake clock, with what the host
// should do about it; `try_again` first means the player left the stopped
// page for the game just before.
struct Step {
    // Counted from the start of the case, not from the step before.
    milliseconds at;
    PageEnd end;
    PageRecovery expected;
    // The default lets most steps in the table be written with three values.
    bool try_again = false;
};

// The steps of a case run in order on one PageRestarts, so what a step expects depends on the
// steps before it.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Short names keep each step of the tables on one line.
constexpr auto C = PageEnd::Crashed;
constexpr auto M = PageEnd::MemoryLimit;
constexpr auto H = PageEnd::EndedByHost;
constexpr auto RELOAD = PageRecovery::Reload;
constexpr auto STOPPED = PageRecovery::ShowStopped;
constexpr auto NOTHING = PageRecovery::Nothing;

}  // namespace

TEST(PageRestarts, ReloadsAFewTimesAMinuteThenShowsTheStoppedPage) {
    // The limit is three reloads within the last 60 s, and a reload exactly 60 s old is out. With
    // reloads at 0, 30 and 59, the end at 60 finds only two that count and reloads. The end at 89
    // then finds 30, 59 and 60, the oldest being 59 s old, and stops. In the next case the reload
    // at 0 is 59.999 s old and still counts.
    const Case cases[] = {
        {"a crash reloads", {{seconds(0), C, RELOAD}}},
        {"so does the memory limit", {{seconds(0), M, RELOAD}}},
        {"the host's own end is left alone", {{seconds(0), H, NOTHING}}},
        {"a fourth end within a minute shows the stopped page",
         {{seconds(0), C, RELOAD}, {seconds(1), C, RELOAD}, {seconds(2), C, RELOAD}, {seconds(3), C, STOPPED}}},
        {"crashes and the memory limit count together",
         {{seconds(0), M, RELOAD}, {seconds(10), C, RELOAD}, {seconds(20), M, RELOAD}, {seconds(30), C, STOPPED}}},
        {"the stopped page's own end is left alone (no loop of stopped pages)",
         {{seconds(0), C, RELOAD},
          {seconds(1), C, RELOAD},
          {seconds(2), C, RELOAD},
          {seconds(3), C, STOPPED},
          {seconds(4), C, NOTHING},
          {seconds(500), C, NOTHING}}},
        {"a reload a minute old no longer counts",
         {{seconds(0), C, RELOAD},
          {seconds(30), C, RELOAD},
          {seconds(59), C, RELOAD},
          {seconds(60), C, RELOAD},
          {seconds(89), C, STOPPED}}},
        {"one just under a minute old still does",
         {{seconds(0), C, RELOAD},
          {seconds(1), C, RELOAD},
          {seconds(2), C, RELOAD},
          {milliseconds(59999), C, STOPPED}}},
        {"ends spread out always reload",
         {{seconds(0), C, RELOAD},
          {seconds(25), C, RELOAD},
          {seconds(50), C, RELOAD},
          {seconds(75), C, RELOAD},
          {seconds(100), M, RELOAD},
          {seconds(125), C, RELOAD}}},
        {"the host's own ends do not count towards the limit",
         {{seconds(0), H, NOTHING},
          {seconds(1), H, NOTHING},
          {seconds(2), C, RELOAD},
          {seconds(3), C, RELOAD},
          {seconds(4), C, RELOAD},
          {seconds(5), H, NOTHING},
          {seconds(6), C, STOPPED}}},
        {"trying again from the stopped page starts over",
         {{seconds(0), C, RELOAD},
          {seconds(1), C, RELOAD},
          {seconds(2), C, RELOAD},
          {seconds(3), C, STOPPED},
          {seconds(4), C, RELOAD, true},
          {seconds(5), C, RELOAD},
          {seconds(6), C, RELOAD},
          {seconds(7), C, STOPPED}}},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no reloads or stopped state carry over.
        PageRestarts restarts;
        // An arbitrary start: the steady clock's zero is nothing special.
        const auto start = PageRestarts::Clock::time_point() + std::chrono::hours(5);
        // The state the object should report. It stays true through later steps, whatever their
        // time, until a step tries again.
        bool stopped = false;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Has to come before on_end: the player leaves the stopped page first, and the end
            // that follows belongs to the game's page. In the other order the end would count as
            // the stopped page's own and give Nothing.
            if (step.try_again) {
                restarts.try_again();
                stopped = false;
            }
            // The time is passed in, so steps that lie minutes apart run without waiting.
            const PageRecovery got = restarts.on_end(step.end, start + step.at);
            EXPECT_EQ(got, step.expected) << c.name << ", step " << i << ": got " << name_of(got) << ", wanted "
                                          << name_of(step.expected);
            // Follows the expected answer and not the one received, so a wrong answer can't adjust
            // the check below to itself.
            if (step.expected == STOPPED) stopped = true;
            EXPECT_EQ(restarts.stopped(), stopped) << c.name << ", step " << i;
        }
    }
}

TEST(PageRestarts, TheStoppedStateLastsUntilThePlayerTriesAgain) {
    PageRestarts restarts;
    const auto t = PageRestarts::Clock::time_point() + seconds(100);
    EXPECT_FALSE(restarts.stopped());
    // All the ends share one instant: reloads of age zero count too. ASSERT is used because the
    // checks after it mean nothing unless the three reloads were used up.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(restarts.on_end(PageEnd::Crashed, t), PageRecovery::Reload);
    EXPECT_FALSE(restarts.stopped()) << "reloading is not stopping";
    ASSERT_EQ(restarts.on_end(PageEnd::Crashed, t), PageRecovery::ShowStopped);
    EXPECT_TRUE(restarts.stopped());
    // Long after, the page is still the stopped one until the player leaves it.
    EXPECT_EQ(restarts.on_end(PageEnd::Crashed, t + std::chrono::hours(1)), PageRecovery::Nothing);
    EXPECT_TRUE(restarts.stopped());
    restarts.try_again();
    EXPECT_FALSE(restarts.stopped());
    // The same end at the same time gave Nothing a few lines above, so only try_again can have
    // changed the answer.
    EXPECT_EQ(restarts.on_end(PageEnd::Crashed, t + std::chrono::hours(1)), PageRecovery::Reload);
}

TEST(PageRestarts, OneLogLineNamesTheReasonAndWhatTheHostDoes) {
    // The line depends only on the pair of reason and action, so no PageRestarts is needed. With
    // Nothing, the line gives the reason alone and names no action. The "3 reloads in 60 s" is the
    // limit tested above, so changing that limit means changing these lines.
    struct Row {
        PageEnd end;
        PageRecovery recovery;
        const char* line;
    } rows[] = {
        {C, RELOAD, "[mw-desktop] the page's web process crashed; reloading the start page"},
        {M, RELOAD, "[mw-desktop] the page's web process exceeded its memory limit; reloading the start page"},
        {C, STOPPED,
         "[mw-desktop] the page's web process crashed; 3 reloads in 60 s already, showing the stopped page"},
        {M, STOPPED,
         "[mw-desktop] the page's web process exceeded its memory limit; 3 reloads in 60 s already, showing the "
         "stopped page"},
        {C, NOTHING, "[mw-desktop] the page's web process crashed"},
        {H, NOTHING, "[mw-desktop] the page's web process was ended by the host"},
    };
    for (const auto& row : rows) {
        const std::string line = mw::platform::page_end_line(row.end, row.recovery);
        EXPECT_EQ(line, row.line);
        // Checked separately from the exact text, so a row edited to hold a line break would still
        // fail.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    }
}

TEST(PageRestarts, TheStoppedPageSaysWhatHappenedAndLinksBackToTheStart) {
    // The address given here must come back as the target of the "Try again" link, the page's way
    // back to the game.
    const std::string html = mw::platform::page_stopped_html("mwapp://localhost/");
    EXPECT_NE(html.find("<h1>The game stopped</h1>"), std::string::npos);
    EXPECT_NE(html.find("close Menhirwarden and start it again"), std::string::npos) << "what to do";
    EXPECT_NE(html.find("tell the admins"), std::string::npos) << "where to get help";
    EXPECT_NE(html.find("<a class=again href=\"mwapp://localhost/\">Try again</a>"), std::string::npos);
    // Shown while the engine may barely run: no script, nothing loaded.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Rules out elements that fetch their content through a src attribute, such as images and
    // frames.
    EXPECT_EQ(html.find("src="), std::string::npos);
}
