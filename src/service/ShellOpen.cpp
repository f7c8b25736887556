/*
 * Starts a program with its own folder as the working directory, through the Windows shell or,
 * elsewhere, as a detached process.
 */
#include "service/ShellOpen.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#include <shellapi.h>
#else
#include <QProcess>
#endif

namespace Quillon {

bool OpenProgram(const QString& path)
{
    // The absolute folder gives a full working directory even when the path is relative.
    const QString folder = QFileInfo(path).absolutePath();
#ifdef Q_OS_WIN
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(folder).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, directory.c_str(), SW_SHOWNORMAL));
    return result > 32; // ShellExecute reports success with a value above 32
#else
    return QProcess::startDetached(path, {}, folder);
#endif
}

} // namespace Quillon
