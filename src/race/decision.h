#pragma once
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// A decision of the race director (or of a rule the director switched on):
// a correction of the laps the CU counted, a penalty, or the undoing of an
// earlier decision. Decisions are never changed or deleted: an undo is a
// decision of its own, so the race keeps every step.
struct Decision {
    enum class Kind {
        AddLap,      // a lap the CU missed: lap `lap` is split `ms` after its start
        StrikeLap,   // a phantom crossing: lap `lap`'s time joins the next lap
        TimePenalty, // `ms` added to the total
        LapPenalty,  // `laps` taken off the laps
        StopAndGo,   // stop for `ms` within `laps` laps, or `ms` is added
        Warning,
        Disqualify,
        Reinstate,   // ends a disqualification
        Undo,        // decision `undoes` is no longer in force (an undone undo puts it back)
    };
    enum class By { Director, Rule };

    int id = 0;          // 1, 2, ... in the order made within the race
    Kind kind = Kind::Warning;
    int row = 0;         // board row 1..6
    int car = 0;         // its controller
    int lap = 0;         // AddLap, StrikeLap: the car's lap as counted
    qint64 ms = 0;
    int laps = 0;
    qint64 medianMs = 0; // StopAndGo: the car's usual lap when given; a stop is a lap longer by ms
    QString reason;
    qint64 raceMs = 0;   // race time when made; after the race: the race's end
    By by = By::Director;
    int undoes = 0;      // Undo: the id undone
};

// Stored and exchanged words: "add lap", "strike lap", "time penalty",
// "lap penalty", "stop and go", "warning", "disqualify", "reinstate", "undo";
// "director", "rule".
QString decisionKindWord(Decision::Kind kind);
std::optional<Decision::Kind> decisionKindOf(const QString &word);
QString decisionByWord(Decision::By by);
Decision::By decisionByOf(const QString &word); // anything but "rule": director

// The decisions in force, in the order made: every one not undone, where an
// undo that is itself undone undoes nothing. Undos are left out.
QVector<Decision> decisionsInForce(const QVector<Decision> &all);

// The reasons offered for picking (a typed one is as good): stored as
// these words, shown and said in the program's language.
QStringList decisionReasons();
// What was decided, short, in the program's language: "+10 s", "-1 L",
// "STOP AND GO +10 s", "WARNING", "DISQUALIFY", "STRIKE LAP 3", "UNDO 2".
QString decisionSummary(const Decision &d);
// The line of a decision for lists and exports: what, the driver, the
// reason, and "(RULE)" for a rule's.
QString decisionLine(const Decision &d, const QString &driver);
// A reason in the program's language: a picked one's text, a typed one as is.
QString decisionReasonText(const QString &reason);
}
