/*
 * Drives real modal boxes and checks what the functions that show them return. Such a function
 * blocks until its box closes, so a test first arms a timer and then makes the call; the box's own
 * event loop runs the timer, which finds the box, presses a key or clicks a button, and so lets
 * the call return. The icon test needs no box, and the last test answers the text question from a
 * DialogScript instead of the keyboard.
 */
#include "MessageBoxes.h"
#include "DialogScript.h"
#include "Resources.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs action on the message box as soon as it is up; a box that never shows ends the wait.
void onceBoxIsUp(std::function<void(QMessageBox *)> action)
{
    // Has to be armed before the call that opens the box, since that call does not return while
    // the box is up. The counter sits behind a shared pointer because the lambda's own captures
    // are const.
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            // Stopped before action runs, since action may process events and a further tick would
            // run it again. deleteLater is needed because the timer is still emitting the signal
            // that runs this lambda.
            timer->stop();
            timer->deleteLater();
            action(box);
        } else if (++*tries > 500) {
            // After 500 ticks of 10 ms, about five seconds, the polling gives up.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void pressKey(Qt::Key key)
{
    onceBoxIsUp([key](QMessageBox *box) { QTest::keyClick(box, key); });
}

struct KeyCase
{
    const char *name;
    bool yesNo;
    bool defaultYes;
    Qt::Key key;
    bool expected;
};

// Escape answers a yes/no question with false even if Yes is the default, while a plain notice
// returns true for it. Y and N win over the opposite default. The names become part of the test
// names, so they must be unique and made of letters, digits and underscores.
const KeyCase MessageKeyCases[] = {
    {"question_escape_is_no", true, true, Qt::Key_Escape, false},
    {"question_enter_default_yes", true, true, Qt::Key_Return, true},
    {"question_enter_default_no", true, false, Qt::Key_Return, false},
    {"question_y_key", true, false, Qt::Key_Y, true},
    {"question_n_key", true, true, Qt::Key_N, false},
    {"notice_escape_still_true", false, true, Qt::Key_Escape, true},
};

class MessageKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(MessageKeys, GiveResult)
{
    const KeyCase &c = GetParam();
    pressKey(c.key);
    EXPECT_EQ(ShowWarningMessage(QStringLiteral("Title"), QStringLiteral("Text"), c.yesNo, c.defaultYes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageKeys, testing::ValuesIn(MessageKeyCases),
                         [](const testing::TestParamInfo<KeyCase> &i) { return std::string(i.param.name); });

TEST(TwoButtonMessage, EscapeMeansOk)
{
    // The last argument, false, makes the other button the default, yet the result is true: Escape
    // counts as OK and not as the default button.
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(ShowWarningTwoButtonMessage(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Other"), false));
}

TEST(TwoButtonMessage, EnterPressesDefaultAndBoxIsWide)
{
    int width = 0;
    // The width is read inside the action, while the box is still up; after the call returns there
    // is no box to ask.
    onceBoxIsUp([&width](QMessageBox *box) {
        width = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(ShowCriticalTwoButtonMessage(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Other"), false));
    EXPECT_GE(width, 400);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(ShowCriticalTwoButtonMessage(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Other"), true));
}

// Results count the buttons A, B, C as 0, 1, 2, but the default index swaps the last two: index 1
// makes Enter press C, which gives 2, and index 2 makes it press B, which gives 1.
struct ChoiceCase
{
    int defaultIndex;
    int expected;
};

class ChoiceDefault : public testing::TestWithParam<ChoiceCase>
{
};

TEST_P(ChoiceDefault, EnterPressesMappedButton)
{
    int width = 0;
    onceBoxIsUp([&width](QMessageBox *box) {
        width = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowWarningChoice(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("B"),
                                QStringLiteral("C"), GetParam().defaultIndex),
              GetParam().expected);
    EXPECT_GE(width, 500);
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceDefault, testing::Values(ChoiceCase{0, 0}, ChoiceCase{1, 2}, ChoiceCase{2, 1}),
                         [](const testing::TestParamInfo<ChoiceCase> &i) {
                             return "index" + std::to_string(i.param.defaultIndex);
                         });

TEST(Choice, ClickedButtonGivesItsPosition)
{
    // The default index passed below, 7, matches none of the three buttons; the box must still
    // open and give 1 for a click on B.
    onceBoxIsUp([](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QLatin1String("B"))
                b->click();
    });
    EXPECT_EQ(ShowCriticalChoice(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("B"),
                                 QStringLiteral("C"), 7),
              1);
}

// Escape leaves a choice of two or three buttons without choosing (a "Save Project?" box that
// ignored Escape held the keyboard); Enter still presses the default.
TEST(Choice, EscapeChoosesNothing)
{
    // A null third text asks for a box with two buttons, so both shapes are tried.
    for (const QString &third : {QStringLiteral("&Cancel"), QString()}) {
        int shownButtons = 0;
        onceBoxIsUp([&shownButtons](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                shownButtons += b->isVisible() ? 1 : 0;
            // The fallback timer has the box as its context object, so it is dropped if the box is
            // destroyed within the 500 ms.
            QTest::keyClick(box, Qt::Key_Escape);
            // A box that ignored Escape is ended with its first button, so the test fails.
            QTimer::singleShot(500, box, [box] { box->buttons().first()->click(); });
        });
        EXPECT_EQ(ShowWarningChoice(QStringLiteral("Save Project?"), QStringLiteral("x"), QStringLiteral("&Save"),
                                    QStringLiteral("&Discard"), third, 0),
                  -1);
        EXPECT_EQ(shownButtons, third.isEmpty() ? 2 : 3);
    }
}

TEST(MessageBoxes, BoxIsApplicationModalAndLoadsPictures)
{
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    // The properties are copied while the box is up; accept() then lets the blocked call return.
    onceBoxIsUp([&](QMessageBox *box) {
        modality = box->windowModality();
        title = box->windowTitle();
        box->accept();
    });
    ShowInfoMessage(QStringLiteral("Hello"), QStringLiteral("World"));
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(title, QStringLiteral("Hello"));
    EXPECT_TRUE(MessageIconsLoaded());
}

} // namespace

namespace {

// Equal cache keys mean that the second load kept the first pixmap instead of making a new one.
// The key is taken from a copy held in first, so that pixmap stays alive for the comparison.
TEST(MessageIcons, LoadedOnceAndReused)
{
    RegisterResources();
    LoadMessageIcons();
    const QPixmap first = MessageIcon(MessagePicture_Critical);
    LoadMessageIcons();
    EXPECT_EQ(MessageIcon(MessagePicture_Critical).cacheKey(), first.cacheKey());
    for (MessagePicture p : {MessagePicture_Information, MessagePicture_Question, MessagePicture_Warning,
                             MessagePicture_Critical, MessagePicture_Success})
        EXPECT_EQ(MessageIcon(p).size(), QSize(64, 64)) << p;
    EXPECT_TRUE(MessageIcon(MessagePicture_None).isNull());
}

} // namespace

// The text question opens a real input box; OK gives what was typed, Escape a null string.
TEST(AskText, OkGivesTheTextAndEscapeNothing)
{
    const struct
    {
        Qt::Key key;
        QString expected;
    } rows[] = {{Qt::Key_Return, QStringLiteral("/dev/ttyS4")}, {Qt::Key_Escape, QString()}};
    for (const auto &r : rows) {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, key = r.key]() {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            // Returning here leaves the timer running, so the next tick looks again.
            if (!box || !box->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            box->setTextValue(QStringLiteral("/dev/ttyS4"));
            QTest::keyClick(box, key);
        });
        timer->start();
        const QString typed = AskText(QStringLiteral("Enter port path"), QStringLiteral("Path:"), QStringLiteral("/dev/"));
        EXPECT_EQ(typed, r.expected);
        // A null QString compares equal to an empty one, so the line above cannot tell Cancel from
        // OK on an empty field; isNull can.
        EXPECT_EQ(typed.isNull(), r.expected.isNull());
    }
}

TEST(AskText, AScriptAnswersAndRecordsTheQuestion)
{
    // While the script exists the question is answered without a box. Its one queued answer is
    // used up by the first call, so the second finds none; both are recorded, but just the second
    // counts as unexpected.
    DialogScript script;
    script.answerText(QStringLiteral("/tmp/ttyV0"));
    EXPECT_EQ(AskText(QStringLiteral("Enter port path"), QStringLiteral("Path:"), QString()), QStringLiteral("/tmp/ttyV0"));
    // Nothing queued: the cautious answer, Cancel, and the question counts as unexpected.
    EXPECT_TRUE(AskText(QStringLiteral("Enter port path"), QStringLiteral("Path:"), QString()).isNull());
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(0).kind, QStringLiteral("text"));
    EXPECT_EQ(script.unexpected().size(), 1);
}
