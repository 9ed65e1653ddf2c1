#pragma once
#include "results/series.h"
#include "shell/screen.h"

#include <QVector>

namespace zvt {
class GradientButton;
class OnScreenKeyboard;
class TextField;

// The series screen "series" (from the results list's SERIES): one series
// at a time (the arrows go through them) with its name and points table to
// edit, whether every new race (and event) joins it, and its table (place,
// driver, points, wins, races, best lap). NEW makes a series, RACES opens the
// results list to put races in or take them out, EVENTS the events kept to
// put events in or take them out (each counts as one race), EXPORT writes its table as CSV,
// JSON and a PDF sheet, DELETE asks first, BACK goes to the results list.
// KEYBOARD shows the on-screen keyboard over the table for touch screens.
class SeriesScreen : public Screen {
    Q_OBJECT
public:
    explicit SeriesScreen(QWidget *host);
    static constexpr int tableLines = 12;
    // The table's column titles in the loaded language.
    static QStringList tableTitles();

    bool escape() override;
    const QVector<Series> &all() const { return m_all; }
    const Series *current() const { return m_index < m_all.size() ? &m_all.at(m_index) : nullptr; }
    const QVector<SeriesLine> &table() const { return m_table; }
    TextField *nameField() const { return m_name; }
    TextField *pointsField() const { return m_points; }
    GradientButton *joinButton() const { return m_join; }
    GradientButton *keyboardButton() const { return m_keys; }
    GradientButton *prevButton() const { return m_prev; }
    GradientButton *nextButton() const { return m_next; }
    GradientButton *button(int n) const { return m_buttons.value(n); } // NEW, RACES, EXPORT, DELETE, BACK, EVENTS
    OnScreenKeyboard *keyboard() const { return m_keyboard; }

    void showSeries(int index);
    void newSeries();
    // Takes the name and points typed; false (told, fields put back) when
    // they are not valid.
    bool saveEdits();
    void toggleJoin();
    void pickRaces();
    void pickEvents();
    QString exportSeries(); // the folder written to, or empty
    void deleteSeries();
    void toggleKeyboard();

protected:
    void fillCaptions() override;

private:
    void reload(qint64 showId);
    void loadTable();
    void showFields();
    bool store(const Series &changed);

    GradientButton *m_title;
    GradientButton *m_prev;
    GradientButton *m_next;
    TextField *m_name;
    GradientButton *m_pointsLabel;
    TextField *m_points;
    GradientButton *m_join;
    GradientButton *m_keys;
    QWidget *m_tableView;
    OnScreenKeyboard *m_keyboard;
    QVector<GradientButton *> m_buttons;
    QVector<Series> m_all;
    QVector<SeriesLine> m_table;
    int m_index = 0;
    bool m_saving = false;
};
}
