/*
 * Exercises the headless host, which records the calls made to it and answers dialogs from queues
 * filled beforehand. The tests check which host is installed, the order and text form of recorded
 * calls, and what happens when a question finds no queued answer. The last test sets the fake
 * clock, which is shared state outside any host and has to be cleared again.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/HostServices.h"

namespace platform {
namespace {

std::vector<std::string> Names(const HeadlessHost& host) {
    std::vector<std::string> names;
    for (const HostCall& call : host.Calls())
        names.push_back(call.name);
    return names;
}

TEST(HeadlessHost, IsTheDefaultAndCanBeReplaced) {
    EXPECT_EQ(&Host(), &DefaultHeadlessHost());
    HeadlessHost mine;
    InstallHost(&mine);
    EXPECT_EQ(&Host(), &mine);
    Host().Beep(kMbIconExclamation);
    // Null brings the default host back. This has to happen before mine goes out of scope, or the
    // installed pointer would dangle.
    InstallHost(nullptr);
    EXPECT_EQ(&Host(), &DefaultHeadlessHost());
    // The beep went to the replacement. Arguments are recorded as decimal text, so the icon flag
    // appears as "48".
    ASSERT_EQ(mine.Calls().size(), 1u);
    EXPECT_EQ(mine.Calls()[0].name, "Beep");
    EXPECT_EQ(mine.Calls()[0].args, (std::vector<std::string>{"48"}));
}

TEST(HeadlessHost, RecordsEveryCallWithItsArguments) {
    HeadlessHost host;
    host.BeginWaitCursor();
    // The depth follows the begin and end calls: 1 after the first, back to 0 after its partner.
    EXPECT_EQ(host.WaitCursorDepth(), 1);
    host.PostMessage(7, 0x0111, 32768, -1);
    host.PostCommand(57603);
    host.SetCaretPosition({3, 4});
    host.SetCursorPosition({-5, 6});
    host.Beep(kBeepSimple);
    host.EndWaitCursor();
    EXPECT_EQ(host.WaitCursorDepth(), 0);

    EXPECT_EQ(Names(host),
              (std::vector<std::string>{"BeginWaitCursor", "PostMessage", "PostCommand", "SetCaretPosition",
                                        "SetCursorPosition", "Beep", "EndWaitCursor"}));
    // Index 1 is the PostMessage call, after BeginWaitCursor. Its 0x0111 is recorded in decimal as
    // "273", and the sign of -1 is kept.
    EXPECT_EQ(host.Calls()[1].args, (std::vector<std::string>{"7", "273", "32768", "-1"}));
    EXPECT_EQ(host.CallsNamed("PostCommand").at(0).args, (std::vector<std::string>{"57603"}));
    EXPECT_EQ(host.CaretPosition().x, 3);
    EXPECT_EQ(host.CursorPosition().x, -5);
    EXPECT_EQ(host.CursorPosition().y, 6);
    EXPECT_FALSE(host.HadUnexpectedQuestion());
}

TEST(HeadlessHost, AnswersQuestionsFromTheQueue) {
    HeadlessHost host;
    // Answers are used in the order they were queued, and file names have a queue call of their
    // own.
    host.QueueAnswer(kIdNo);
    host.QueueAnswer(kIdCancel);
    host.QueueFileName("/tmp/drawing.kd3");
    host.QueueFileName(""); // cancel

    EXPECT_EQ(host.MessageBox("Save changes?", "KDW", kMbYesNoCancel | kMbIconQuestion), kIdNo);
    // An OK-only box is no question: it does not take an answer from the queue.
    EXPECT_EQ(host.MessageBox("Done.", "KDW", kMbOk | kMbIconInformation), kIdOk);
    // Getting the second queued answer here proves that the OK-only box before it took none.
    EXPECT_EQ(host.MessageBox("Really?", "KDW", kMbOkCancel), kIdCancel);

    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Drawings (*.kd3)|*.kd3||";
    request.defaultExtension = "kd3";
    EXPECT_EQ(host.FileOpenDialog(request), std::optional<std::string>("/tmp/drawing.kd3"));
    // The empty queued name comes back as no file name. It still counts as an answer, so no
    // unexpected question is reported.
    EXPECT_EQ(host.FileSaveDialog(request), std::nullopt);
    EXPECT_FALSE(host.HadUnexpectedQuestion());

    const auto boxes = host.CallsNamed("MessageBox");
    // The OK-only box is recorded too, which makes three.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].args, (std::vector<std::string>{"Save changes?", "KDW",
                                                       std::to_string(kMbYesNoCancel | kMbIconQuestion)}));
    EXPECT_EQ(host.CallsNamed("FileOpenDialog").at(0).args.at(2), "kd3");
}

TEST(HeadlessHost, AnUnexpectedQuestionIsReportedAndRefused) {
    struct Case {
        unsigned flags;
        int answer;
    };
    // With nothing queued, each box gets a declining answer that it offers: No where there is no
    // Cancel button, and Abort for abort/retry/ignore.
    const Case cases[] = {
        {kMbYesNo, kIdNo},           {kMbYesNoCancel, kIdCancel},     {kMbOkCancel, kIdCancel},
        {kMbRetryCancel, kIdCancel}, {kMbAbortRetryIgnore, kIdAbort},
    };
    for (const Case& c : cases) {
        // A new host for each row, so that the flag and the count of one report do not carry over.
        HeadlessHost host;
        // The report goes to stderr. Google Test allows one stderr capture at a time, so each must
        // be collected before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(host.MessageBox("Overwrite the file?", "Save", c.flags), c.answer);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(host.HadUnexpectedQuestion());
        EXPECT_NE(report.find("Overwrite the file?"), std::string::npos) << report;
        EXPECT_EQ(host.CallsNamed("UnexpectedQuestion").size(), 1u);
    }

    HeadlessHost host;
    testing::internal::CaptureStderr();
    // File dialogs follow the same rule: with no name queued the result is empty, and the title
    // appears in the report.
    EXPECT_EQ(host.FileSaveDialog(FileDialogRequest{"Save As", "", "kd3", "a.kd3", "", 0}), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Save As"), std::string::npos);
    EXPECT_TRUE(host.HadUnexpectedQuestion());
    // Reset clears both the flag and the recorded calls.
    host.Reset();
    EXPECT_FALSE(host.HadUnexpectedQuestion());
    EXPECT_TRUE(host.Calls().empty());
}

TEST(Clock, FakeValuesReachTheHost) {
    HeadlessHost host;
    // The fake value is seen by the free function and by the host alike, because the host reads
    // the same clock.
    SetFakeTickCount(123456);
    EXPECT_EQ(TickCount(), 123456u);
    EXPECT_EQ(host.TickCount(), 123456u);

    DateTime time;
    time.year = 2024;
    time.month = 2;
    time.day = 29;
    time.hour = 23;
    time.minute = 59;
    time.second = 1;
    SetFakeTime(time);
    const DateTime now = host.LocalTime();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.second, 1);
    // The weekday was not set above, so it is worked out from the date: 2024-02-29 is a Thursday,
    // 4 when Sunday is 0.
    EXPECT_EQ(now.dayOfWeek, 4);
    // The clock reads are not recorded.
    EXPECT_TRUE(host.Calls().empty());

    // Without this, tests that run later in the same process would still see the fake time.
    ClearFakeClock();
    // Real readings again: the computer's clock is not in 2024-02-29 23:59:01.
    const DateTime real = CurrentLocalTime();
    EXPECT_TRUE(IsValidDateTime(real));
    EXPECT_FALSE(real.year == 2024 && real.month == 2 && real.day == 29 && real.hour == 23 &&
                 real.minute == 59);
}

} // namespace
} // namespace platform
