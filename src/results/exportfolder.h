#pragma once
#include <QString>
#include <functional>

namespace zvt {

// Where the results screens export to: the folder the user picked last
// (setup.dat), or the data folder's EXPORT.
QString exportFolder();

// Asks before an export: into the folder shown, or into another one the
// user picks (kept for next time). The folder to write to, or empty when the
// user picked none.
QString chooseExportFolder();

// What picks another folder: given the current one, the chosen one or empty.
// A system folder dialog unless a test puts something else in.
void setFolderPicker(std::function<QString(const QString &current)> picker);
}
