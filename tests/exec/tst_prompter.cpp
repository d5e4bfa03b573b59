/*
 * Checks a single Prompt form and the Prompter window that stacks several of them. Adding a prompt
 * shows the window and reports the number of open prompts through stat. Clicking a prompt's OK
 * button takes that prompt out, emits ok with its type and stat with the new count, and hides the
 * window once none is left. The tests click real buttons and record the signals with QSignalSpy,
 * which sees only what is emitted after it is created.
 */
#include "exec/prompt.h"
#include "exec/prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_Prompter : public QObject
{
    Q_OBJECT

private slots:
    void promptForm();
    void stacksInArrivalOrder();
    void okRemovesOnlyItsPrompt();
    void lastOkHidesWindow();
    void askStatReportsOpenPrompts();

private:
    // Finds the button by object name, so renaming PromptOk in the form breaks these tests. Gives
    // null if the prompt has no such child.
    static QPushButton *okButton(Prompt *p) { return p->findChild<QPushButton *>(u"PromptOk"_s); }
};

void tst_Prompter::promptForm()
{
    const QString msg = u"ICGases Changing.\nThe Target Edge is changing (from Cu-K to Zn-K).\n"
                        "Do any action for that.\nThen Click Ok."_s;
    // The message speaks of gases while the type is HOCMMode: the type must come from the
    // argument, not from the text.
    Prompt p(msg, HOCMMode);
    QCOMPARE(p.objectName(), u"Prompt"_s);
    QCOMPARE(p.type(), HOCMMode);
    auto *label = p.findChild<QLabel *>(u"PromptMsg"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), msg); // line breaks kept
    QCOMPARE(okButton(&p)->text(), u"OK"_s);

    QSignalSpy ok(&p, &Prompt::ok);
    okButton(&p)->click();
    QCOMPARE(ok.count(), 1);
}

void tst_Prompter::stacksInArrivalOrder()
{
    Prompter prompter;
    QVERIFY(!prompter.isVisible());
    QSignalSpy stat(&prompter, &Prompter::stat);

    prompter.addPrompt(u"gases"_s, ICGases);
    QVERIFY(prompter.isVisible());
    prompter.addPrompt(u"mirror"_s, HOCMMode);
    prompter.addPrompt(u"mono"_s, MonoMode);

    QCOMPARE(prompter.count(), 3);
    QCOMPARE(stat.count(), 3);
    // Each addPrompt() emits stat once, with the count after adding, so the third signal carries
    // 3.
    QCOMPARE(stat.last().at(0).toInt(), 3);

    auto *layout = prompter.findChild<QGridLayout *>(u"PrompterLayout"_s);
    QVERIFY(layout);
    // Below any valid row, so that a first prompt in row 0 passes.
    int lastRow = -1;
    const QStringList expected = {u"gases"_s, u"mirror"_s, u"mono"_s};
    for (int i = 0; i < 3; ++i) {
        Prompt *p = prompter.prompts().at(i);
        QCOMPARE(p->message(), expected.at(i));
        int r, c, rs, cs;
        layout->getItemPosition(layout->indexOf(p), &r, &c, &rs, &cs);
        // Only the order is fixed, not the exact row numbers, so gaps between prompts are allowed.
        QVERIFY2(r > lastRow, "a later prompt sits below the earlier ones");
        lastRow = r;
    }
}

void tst_Prompter::okRemovesOnlyItsPrompt()
{
    Prompter prompter;
    prompter.addPrompt(u"gases"_s, ICGases);
    prompter.addPrompt(u"mirror"_s, HOCMMode);
    prompter.addPrompt(u"mono"_s, MonoMode);
    // Created after the three prompts were added, so the spies hold only what the click causes:
    // one ok, and one stat with 3 - 1 = 2.
    QSignalSpy ok(&prompter, &Prompter::ok);
    QSignalSpy stat(&prompter, &Prompter::stat);

    // QPointer turns null when the prompt is deleted, which the raw button pointer cannot show.
    QPointer<Prompt> mirror = prompter.prompts().at(1);
    QPushButton *button = okButton(mirror);
    button->click();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(ok.at(0).at(0).value<PromptType>(), HOCMMode);
    QCOMPARE(stat.count(), 1);
    QCOMPARE(stat.at(0).at(0).toInt(), 2);
    QCOMPARE(prompter.count(), 2);
    QCOMPARE(prompter.prompts().at(0)->type(), ICGases);
    QCOMPARE(prompter.prompts().at(1)->type(), MonoMode);
    QVERIFY(prompter.isVisible());

    // A second click before the deferred deletion must not acknowledge twice.
    if (mirror)
        button->click();
    QCOMPARE(ok.count(), 1);
    // Deletion waits for the event loop, which QTRY_VERIFY keeps running while it polls. A plain
    // QVERIFY would check too early.
    QTRY_VERIFY(mirror.isNull());
}

void tst_Prompter::lastOkHidesWindow()
{
    Prompter prompter;
    prompter.addPrompt(u"mono"_s, MonoMode);
    prompter.addPrompt(u"gases"_s, ICGases);
    QSignalSpy ok(&prompter, &Prompter::ok);
    QSignalSpy stat(&prompter, &Prompter::stat);

    // Acknowledges the later prompt first, so ok must report ICGases before MonoMode: the order of
    // clicks, not of arrival.
    okButton(prompter.prompts().at(1))->click();
    QVERIFY(prompter.isVisible());
    okButton(prompter.prompts().at(0))->click();
    QVERIFY(!prompter.isVisible());
    QCOMPARE(prompter.count(), 0);
    QCOMPARE(ok.count(), 2);
    QCOMPARE(ok.at(0).at(0).value<PromptType>(), ICGases);
    QCOMPARE(ok.at(1).at(0).value<PromptType>(), MonoMode);
    QCOMPARE(stat.last().at(0).toInt(), 0);

    // A new prompt shows the window again.
    prompter.addPrompt(u"mirror"_s, HOCMMode);
    QVERIFY(prompter.isVisible());
}

void tst_Prompter::askStatReportsOpenPrompts()
{
    Prompter prompter;
    QSignalSpy stat(&prompter, &Prompter::stat);
    // An empty prompter must still answer, with a count of 0.
    prompter.askStat();
    QCOMPARE(stat.count(), 1);
    QCOMPARE(stat.at(0).at(0).toInt(), 0);
    prompter.addPrompt(u"gases"_s, ICGases);
    // Two prompts of the same type stay separate and count as 2.
    prompter.addPrompt(u"gases again"_s, ICGases);
    // Drops the signals from the first askStat() and from adding, so that entry 0 below is the new
    // answer.
    stat.clear();
    prompter.askStat();
    QCOMPARE(stat.at(0).at(0).toInt(), 2);
}

QTEST_MAIN(tst_Prompter)
#include "tst_prompter.moc"
