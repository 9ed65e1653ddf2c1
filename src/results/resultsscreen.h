#pragma once
#include "results/raceresults.h"
#include "shell/screen.h"

#include <QString>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;

// The results list "results": past races newest first, six at a time (date
// and time, mode, the leader's laps, winner, drivers, "interrupted" where
// so); UP and DOWN (or the arrow and page keys) scroll, a race opens the
// race screen "raceresult", SERIES the series screen, EVENTS the events kept
// ("eventresults", opened by name), MENU goes back to the
// race setup menu. Opened from the series screen's RACES, it chooses the
// races of that series instead: a race shows whether it is in, tapping it
// puts it in or takes it out, DONE goes back to the series.
class ResultsScreen : public Screen {
    Q_OBJECT
public:
    explicit ResultsScreen(QWidget *host);
    static constexpr int rows = 6;

    bool escape() override;
    int firstShown() const { return m_first; }
    int raceCount() const { return int(m_races.size()); }
    GradientButton *row(int n) const { return m_rows.value(n); }
    GradientButton *upButton() const { return m_up; }
    GradientButton *downButton() const { return m_down; }
    GradientButton *seriesButton() const { return m_series; }
    GradientButton *eventsButton() const { return m_events; }
    GradientButton *menuButton() const { return m_menu; }
    // "ARCHIVE WRITE ERRORS: n", shown when writes of this run failed.
    GradientButton *writeErrorsLine() const { return m_writeErrors; }
    // The series whose races are being chosen; 0 for the plain list.
    qint64 choosingFor() const { return m_choosingFor; }
    bool inSeries(int n) const;
    void scrollBy(int rowsDown);
    void openRow(int n);

    // How a race that did not end shows: aborted (by the person),
    // incomplete (the archive could not keep all of it) or interrupted (cut
    // off, not resumed); empty for an ended race.
    static QString statusText(const QString &status);
    // The two lines a race shows in the list.
    static QString rowText(const RaceSummary &race, int language);

protected:
    void fillCaptions() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRows();
    void toggleInSeries(qint64 raceId);

    GradientButton *m_title;
    GradientButton *m_count;
    GradientButton *m_writeErrors;
    QVector<GradientButton *> m_rows;
    QVector<HoverLabel *> m_texts;
    GradientButton *m_up;
    GradientButton *m_down;
    GradientButton *m_series;
    GradientButton *m_events;
    GradientButton *m_menu;
    QVector<RaceSummary> m_races;
    qint64 m_choosingFor = 0;
    QString m_seriesName;
    QVector<qint64> m_seriesRaces;
    int m_first = 0;
};
}
