/*
 * Maps decisions to and from their stored words, works out which decisions are still in force once
 * undos are applied, and builds the short texts shown for a decision in the program's language.
 * kKindWords is the one table both kind-word conversions search, so a kind missing from it has no
 * word and cannot be read back. decisionSummary and decisionReasonText feed decisionLine, which
 * joins them with the driver into one line.
 */
#include "race/decision.h"
#include "culink/laptime.h"
#include "race/carcorrection.h"
#include "shell/language.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace zvt {
namespace {
// One row of the kind-to-word table; the words are the stored forms and are matched exactly.
struct KindWord {
    Decision::Kind kind;
    const char *word;
};
constexpr KindWord kKindWords[] = {
    {Decision::Kind::AddLap, "add lap"},         {Decision::Kind::StrikeLap, "strike lap"},
    {Decision::Kind::TimePenalty, "time penalty"}, {Decision::Kind::LapPenalty, "lap penalty"},
    {Decision::Kind::StopAndGo, "stop and go"},  {Decision::Kind::Warning, "warning"},
    {Decision::Kind::Disqualify, "disqualify"},  {Decision::Kind::Reinstate, "reinstate"},
    {Decision::Kind::Undo, "undo"},
};
}

// A linear search of the table; a kind not in it yields an empty string.
QString decisionKindWord(Decision::Kind kind)
{
    for (const KindWord &k : kKindWords)
        if (k.kind == kind)
            return QLatin1String(k.word);
    return QString();
}

// Case-sensitive exact match, so "Warning" or " warning" gives nullopt.
std::optional<Decision::Kind> decisionKindOf(const QString &word)
{
    for (const KindWord &k : kKindWords)
        if (word == QLatin1String(k.word))
            return k.kind;
    return std::nullopt;
}

QString decisionByWord(Decision::By by)
{
    return by == Decision::By::Rule ? QStringLiteral("rule") : QStringLiteral("director");
}

Decision::By decisionByOf(const QString &word)
{
    return word == QLatin1String("rule") ? Decision::By::Rule : Decision::By::Director;
}

QVector<Decision> decisionsInForce(const QVector<Decision> &all)
{
    QVector<Decision> byId = all;
    // Sorting by id puts the reverse pass below in newest-first order; stable_sort keeps the given
    // order among equal ids.
    std::stable_sort(byId.begin(), byId.end(), [](const Decision &a, const Decision &b) { return a.id < b.id; });
    // Newest first: whether an undo counts is known before what it undoes
    // (an undo always comes after the decision it undoes).
    QSet<int> undone;
    // Example: 1 warning, 2 undoes 1, 3 undoes 2. Decision 3 is reached first and marks 2;
    // decision 2 is then skipped as undone, so 1 stays in force. An undo whose target id is not
    // below its own is ignored.
    for (auto it = byId.crbegin(); it != byId.crend(); ++it)
        if (it->kind == Decision::Kind::Undo && !undone.contains(it->id) && it->undoes < it->id)
            undone.insert(it->undoes);
    QVector<Decision> out;
    // Undos themselves never appear in the result, only the decisions they leave standing.
    for (const Decision &d : std::as_const(byId))
        if (d.kind != Decision::Kind::Undo && !undone.contains(d.id))
            out.append(d);
    return out;
}

QString decisionReasonText(const QString &reason)
{
    // Kept in the same order as decisionReasons, so index i selects both this fallback and
    // language text 274 + i.
    static const char *const fallback[] = {"JUMP START", "PHANTOM LAP", "MISSED LAP", "LANE CHANGE", "CONTACT", "UNSPORTING"};
    // -1 for a typed reason, which is then returned unchanged.
    const int i = int(decisionReasons().indexOf(reason));
    return i >= 0 ? langtext(274 + i, QString::fromLatin1(fallback[i])) : reason;
}


QString decisionSummary(const Decision &d)
{
    // Language texts are looked up on each call, so a change of language shows in the next
    // summary.
    switch (d.kind) {
    case Decision::Kind::AddLap:
        // Where the lap was split, from its start.
        return langtext(259, QStringLiteral("ADD LAP")) + QStringLiteral(" %1: %2").arg(d.lap).arg(msToSecondsText(d.ms));
    case Decision::Kind::StrikeLap: return langtext(260, QStringLiteral("STRIKE LAP")) + QStringLiteral(" %1").arg(d.lap);
    case Decision::Kind::TimePenalty: return penaltySecondsText(d.ms);
    // The lap penalty is written only as a count, e.g. laps 2 gives "-2 L".
    case Decision::Kind::LapPenalty: return QStringLiteral("-%1 L").arg(d.laps);
    case Decision::Kind::StopAndGo:
        return langtext(265, QStringLiteral("STOP AND GO")) + QLatin1Char(' ') + penaltySecondsText(d.ms);
    case Decision::Kind::Warning: return langtext(266, QStringLiteral("WARNING"));
    case Decision::Kind::Disqualify: return langtext(267, QStringLiteral("DISQUALIFY"));
    case Decision::Kind::Reinstate: return langtext(268, QStringLiteral("REINSTATE"));
    case Decision::Kind::Undo: return langtext(269, QStringLiteral("UNDO")) + QStringLiteral(" %1").arg(d.undoes);
    }
    // Reached only for a value outside the enum's named kinds.
    return QString();
}

QString decisionLine(const Decision &d, const QString &driver)
{
    // The parts are joined with two spaces, e.g. "WARNING  Driver  CONTACT  (RULE)"; the reason
    // part is skipped when empty.
    QStringList parts{decisionSummary(d), driver};
    if (!d.reason.isEmpty())
        parts << decisionReasonText(d.reason);
    if (d.by == Decision::By::Rule)
        parts << QLatin1Char('(') + langtext(286, QStringLiteral("RULE")) + QLatin1Char(')');
    return parts.join(QStringLiteral("  "));
}

QStringList decisionReasons()
{
    return {QStringLiteral("jump start"), QStringLiteral("phantom lap"), QStringLiteral("missed lap"),
            QStringLiteral("lane change"), QStringLiteral("contact"), QStringLiteral("unsporting")};
}
}
