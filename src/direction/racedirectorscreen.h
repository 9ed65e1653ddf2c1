#pragma once
#include "direction/directiondesk.h"
#include "race/racesettings.h"
#include "shell/screen.h"

#include <QLabel>
#include <QTimer>
#include <QVector>
#include <memory>

namespace zvt {
class GradientButton;
class OnScreenKeyboard;
class TextField;

// The race director screen "racedirector", over the race board during a
// race (the control strip's DIRECTOR, F7) or from a past race's results:
// pick a car, then a lap of it as the CU counted it, a reason (picked or
// typed), and a decision: ADD LAP (at the car's usual lap, shown in its
// field, or the time typed there), STRIKE LAP, +5 S, +10 S, a typed time,
// -1 LAP, STOP AND GO, WARNING, DISQUALIFY or REINSTATE. The decisions so
// far, newest first, with UNDO for the one picked; the laps the rules
// flagged with ACCEPT and DISMISS; the rules themselves (strike phantom
// laps, add missed laps, the jump start penalty and reaction time). The
// race runs on meanwhile. Every control is a button or a field for touch
// and keys alike (Tab, the arrows, Enter); KEYBOARD shows the on-screen
// keyboard for the fields; Esc and BACK close it (Esc the keyboard first).
class RaceDirectorScreen : public Screen {
    Q_OBJECT
public:
    // name: "racedirector" (the race running) or "pastracedirector" (a
    // race of the archive); makeDesk gives what it works on each time it
    // opens; rules (the race running's, none for a past race) takes the
    // rules the director changes.
    RaceDirectorScreen(const QString &name, DeskMaker makeDesk, std::function<void(const RaceSettings &)> rules,
                       QWidget *parent = nullptr);
    ~RaceDirectorScreen() override;

    static constexpr int lapLines = 8;
    static constexpr int decisionLines = 5;
    static constexpr int flagLines = 5;

    bool escape() override;
    // Tests: the controls by name are found with findChild; these act.
    void pickCar(int row);
    void pickLap(int countedLap);
    void pickReason(const QString &reason);
    bool decide(Decision::Kind kind, qint64 ms = 0, int laps = 0);
    bool undoPicked();
    bool resolveFlag(int line, bool accept);
    // KEYBOARD: the on-screen keyboard for the typed reason and seconds, or
    // (when one of them had the focus last) the split and reaction time.
    void toggleKeyboard();
    OnScreenKeyboard *keyboard() const;
    int pickedRow() const { return m_row; }
    QString message() const { return m_message->text(); }
    DirectionDesk *desk() const { return m_desk.get(); }

    // A decision as one line: "3  +10 s  Anna  JUMP START".
    static QString decisionText(const Decision &d, const QVector<DeskCar> &cars);

protected:
    void fillCaptions() override;
    QWidget *initialKeyboardFocus() const override;
    // Column by column, as the screen is worked: a car, a lap, a decision,
    // a reason; then the decisions, the flagged laps, the rules, BACK.
    QList<QWidget *> keyboardOrder() const override;

private:
    void refresh();
    void showRules();
    void saveRules();
    void say(const QString &text);
    std::optional<DeskCar> car() const;
    QList<QWidget *> lowerLists() const; // the decisions and flags, under the keyboard

    DeskMaker m_makeDesk;
    std::function<void(const RaceSettings &)> m_applyRules;
    qint64 m_raceId = 0;
    std::unique_ptr<DirectionDesk> m_desk;
    GradientButton *m_title;
    QVector<GradientButton *> m_cars;
    GradientButton *m_lapsTitle;
    QVector<GradientButton *> m_laps;
    GradientButton *m_lapsUp;
    GradientButton *m_lapsDown;
    QVector<GradientButton *> m_actions;
    TextField *m_seconds;
    TextField *m_split; // where ADD LAP splits the lap, seconds; empty: the car's usual lap
    GradientButton *m_reasonTitle;
    QVector<GradientButton *> m_reasons;
    TextField *m_typedReason;
    GradientButton *m_decisionsTitle;
    QVector<GradientButton *> m_decisionLines;
    GradientButton *m_flagsTitle;
    QVector<GradientButton *> m_flagLines;
    GradientButton *m_undo;
    GradientButton *m_accept;
    GradientButton *m_dismiss;
    GradientButton *m_back;
    QVector<GradientButton *> m_rules;
    TextField *m_reaction;
    QLabel *m_reactionUnit;
    QLabel *m_message;
    GradientButton *m_keys;
    OnScreenKeyboard *m_keyboardTyped;  // reason, seconds
    OnScreenKeyboard *m_keyboardTimes;  // split, reaction time
    OnScreenKeyboard *m_keyboardShown = nullptr;
    TextField *m_lastField = nullptr;
    QTimer m_refresh; // the race runs on beneath: its laps and flags as they come

    int m_row = 0;
    int m_lap = 0;          // counted lap picked; 0: the newest
    int m_lapScroll = 0;    // laps hidden at the newest end
    QString m_reason;
    int m_decisionPicked = 0; // id
    int m_flagPicked = -1;
    QVector<int> m_decisionIds;  // by line
    QVector<int> m_flagIndex;    // by line
};
}
