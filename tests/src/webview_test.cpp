// What the host does with the page's script dialogs, which answer of the
// leave question lets the page go, and how it names the end of the page's process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/webview.hpp"

using mw::platform::ScriptDialogKind;
using mw::platform::ScriptDialogStep;

namespace {

const char* name_of(ScriptDialogKind kind) {
    switch (kind) {
        case ScriptDialogKind::Alert: return "alert";
        case ScriptDialogKind::Confirm: return "confirm";
        case ScriptDialogKind::Prompt: return "prompt";
        case ScriptDialogKind::BeforeUnload: return "before-unload";
    }
    return "?";
}

}  // namespace

TEST(ScriptDialogs, OnlyLeavingAsksThePlayerAndNeverUnderAutomation) {
    struct Case {
        ScriptDialogKind kind;
        bool automation;
        bool question_open;
        ScriptDialogStep step;
    } cases[] = {
        // alert, confirm and prompt are declined whatever the mode
        {ScriptDialogKind::Alert, false, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Confirm, false, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Prompt, false, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Alert, true, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Confirm, true, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Prompt, true, false, ScriptDialogStep::Decline},
        {ScriptDialogKind::Confirm, false, true, ScriptDialogStep::Decline},
        // a page that would keep the player: the player chooses
        {ScriptDialogKind::BeforeUnload, false, false, ScriptDialogStep::AskPlayer},
        // one question at a time: a second request meanwhile keeps the page
        {ScriptDialogKind::BeforeUnload, false, true, ScriptDialogStep::Decline},
        // under automation nobody would see the question: the page is left
        {ScriptDialogKind::BeforeUnload, true, false, ScriptDialogStep::Allow},
        {ScriptDialogKind::BeforeUnload, true, true, ScriptDialogStep::Allow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mw::platform::script_dialog_step(c.kind, c.automation, c.question_open), c.step)
            << name_of(c.kind) << " automation=" << c.automation << " question_open=" << c.question_open;
    }
}

TEST(ScriptDialogs, TheLeaveButtonAndAGoneWindowLeave) {
    struct Case {
        int response;
        const char* how;
        bool leave;
    } cases[] = {
        {GTK_RESPONSE_ACCEPT, "Leave", true},
        {GTK_RESPONSE_REJECT, "Stay", false},
        {GTK_RESPONSE_DELETE_EVENT, "Escape or the question's close button", false},
        {GTK_RESPONSE_NONE, "the question destroyed unanswered", false},
        {mw::platform::QUESTION_WINDOW_GONE, "the window destroyed under its question", true},
        {GTK_RESPONSE_CANCEL, "a cancel", false},
        {GTK_RESPONSE_OK, "an unrelated button", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mw::platform::leave_chosen(c.response), c.leave) << c.how;
}

// The engine's reason is what the log says: a page ended for its memory is
// a leak to hunt, not a crash.
TEST(PageEnds, TheEnginesReasonIsTheOneLogged) {
    using mw::platform::PageEnd;
    struct Case {
        int reason;
        PageEnd end;
        const char* logged;
    } cases[] = {
        {WEBKIT_WEB_PROCESS_CRASHED, PageEnd::Crashed, "crashed"},
        {WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT, PageEnd::MemoryLimit, "exceeded its memory limit"},
        {WEBKIT_WEB_PROCESS_TERMINATED_BY_API, PageEnd::EndedByHost, "was ended by the host"},
        {-1, PageEnd::Crashed, "crashed"},
    };
    for (const auto& c : cases) {
        const PageEnd end = mw::platform::page_end_of(c.reason);
        EXPECT_EQ(end, c.end) << c.logged;
        EXPECT_EQ(mw::platform::page_end_line(end, mw::platform::PageRecovery::Nothing),
                  std::string("[mw-desktop] the page's web process ") + c.logged);
    }
}
