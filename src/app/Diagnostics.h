#pragma once
// The diagnostics archive as the user meets it: the description of the program and the computer
// that goes into it (release, build date, system, Qt, screens, regional settings), the dialog of
// the support page's "ذخیره گزارش فنی" (with the user's consent to add memory dumps, which may
// hold secrets from memory), and the offer made at start-up after the program closed
// unexpectedly the time before. The archive itself is core/DiagnosticsArchive.
#include "app/SaveFileDialog.h"
#include "core/DiagnosticsArchive.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace Quillon {

// "Quillon 1.0, build 1405/09/22 (2026-12-13)".
QString ReleaseText();

// about.txt: release, build date, operating system, Qt, screens and regional settings.
QByteArray AboutText();

// Everything the archive holds, from the log folder and the settings; minidumps only when
// withDumps.
DiagnosticsContent CollectDiagnostics(bool withDumps);

// The support page's command: the dialog (with its consent box for memory dumps when there are
// any), then where to save, then the archive. Every outcome ends in a message.
void SaveDiagnosticsReport(QWidget* parent);

// Replaces the save dialog (tests); an empty function puts the dialog back.
void SetDiagnosticsPathPicker(SavePathPicker picker);

// The question asked once after the program closed unexpectedly.
QString CrashNoticeText();
// At start-up: when the log folder holds a crash report not offered before, asks once (the
// report is marked as offered before the question) and on "yes" runs SaveDiagnosticsReport.
// True when it asked.
bool OfferCrashReportAtStart(QWidget* parent);

} // namespace Quillon
