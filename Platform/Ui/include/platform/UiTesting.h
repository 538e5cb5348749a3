// For test programs (GoogleTest) that drive windows: the one QApplication of the process, a fixture
// whose modal loops are answered by a TestModalRunner (an unexpected one fails the test) and whose
// time is manual, and small helpers that press buttons and type into controls by id.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "platform/ModalRunner.h"
#include "platform/TimeService.h"
#include "platform/UiText.h"
#include "platform/Wnd.h"

namespace ui::testing {

inline QApplication& Application() {
    static int argc = 1;
    static char name[] = "kdw-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class WindowTest : public ::testing::Test {
protected:
    // The application comes first: a derived fixture may hold widgets.
    WindowTest() { Application(); }
    void SetUp() override {
        runner.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected modal loop: " << what; };
        TimeService::Instance().SetManual(true);
    }
    void TearDown() override {
        EXPECT_EQ(runner.Pending(), 0u) << "answers were queued for modal loops that never came";
        TimeService::Instance().SetManual(false);
    }
    TestModalRunner runner;
};

// Clicks the button of the id with the mouse.
inline void Click(Wnd& window, int id) {
    auto* button = dynamic_cast<QAbstractButton*>(window.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of the edit of the id by typing it.
inline void Type(Wnd& window, int id, const std::string& text) {
    auto* edit = dynamic_cast<QLineEdit*>(window.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, ToQString(text));
}

} // namespace ui::testing
