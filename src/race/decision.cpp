#include "race/decision.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace zvt {
namespace {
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

QString decisionKindWord(Decision::Kind kind)
{
    for (const KindWord &k : kKindWords)
        if (k.kind == kind)
            return QLatin1String(k.word);
    return QString();
}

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
    std::stable_sort(byId.begin(), byId.end(), [](const Decision &a, const Decision &b) { return a.id < b.id; });
    // Newest first: whether an undo counts is known before what it undoes
    // (an undo always comes after the decision it undoes).
    QSet<int> undone;
    for (auto it = byId.crbegin(); it != byId.crend(); ++it)
        if (it->kind == Decision::Kind::Undo && !undone.contains(it->id) && it->undoes < it->id)
            undone.insert(it->undoes);
    QVector<Decision> out;
    for (const Decision &d : std::as_const(byId))
        if (d.kind != Decision::Kind::Undo && !undone.contains(d.id))
            out.append(d);
    return out;
}

QStringList decisionReasons()
{
    return {QStringLiteral("jump start"), QStringLiteral("phantom lap"), QStringLiteral("missed lap"),
            QStringLiteral("lane change"), QStringLiteral("contact"), QStringLiteral("unsporting")};
}
}
