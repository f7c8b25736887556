#include "core/SafeSave.h"
#include "core/PersianText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

namespace Quillon {

namespace {

// Forces the file's bytes to the disk, so that after the rename a crash cannot leave the new
// name pointing at blocks never written.
bool flushToDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Renames from over to, replacing a file of that name in one step. QFile::rename refuses to
// replace an existing file, so the system's own call is used: rename(2) replaces atomically on
// POSIX; on Windows MoveFileExW needs MOVEFILE_REPLACE_EXISTING to do the same.
bool replaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

QString ShownPath(const QString& path) { return LeftToRight(QDir::toNativeSeparators(path)); }

QString PreviousFileKeptText() { return QStringLiteral("فایل قبلی با همین نام دست‌نخورده ماند."); }

SafeSave::SafeSave(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    m_targetExisted = info.exists();
    if (target.isEmpty() || info.fileName().isEmpty())
        return;
    // The target's extension is kept when it is plain ASCII: writers that choose their format
    // by the name's extension (the PDF printer) see the one the target has.
    const QString suffix = info.suffix();
    const bool plainSuffix = !suffix.isEmpty() && suffix.size() <= 8
                             && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                                    return c.unicode() < 128 && c.isLetterOrNumber();
                                });
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.quillon-save-XXXXXX.")
                        + (plainSuffix ? suffix : QStringLiteral("tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        return;
    m_temporary = file.fileName();
    file.close();
}

SafeSave::~SafeSave() { discard(); }

void SafeSave::discard()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

bool SafeSave::finish(bool written, const std::function<bool(const QString& path)>& check)
{
    if (!isReady()) {
        m_failure = Failure::NoTemporary;
        return false;
    }
    if (!written || (check && !check(m_temporary)) || !flushToDisk(m_temporary)) {
        m_failure = Failure::NotWritten;
        discard();
        return false;
    }
    if (!replaceFile(m_temporary, m_target)) {
        m_failure = Failure::NotReplaced;
        discard();
        return false;
    }
    m_temporary.clear();   // it is the target now
    m_failure = Failure::None;
    return true;
}

QString SafeSave::failureText(const QString& detail) const
{
    QString text;
    switch (m_failure) {
    case Failure::None:
        return {};
    case Failure::NoTemporary:
        text = QStringLiteral("فایل «%1» ساخته نشد؛ شاید پوشه آن وجود ندارد یا اجازه نوشتن در آن نیست.");
        break;
    case Failure::NotWritten:
        text = QStringLiteral("نوشتن فایل «%1» به پایان نرسید؛ شاید جای خالی دیسک تمام شده است.");
        break;
    case Failure::NotReplaced:
        text = QStringLiteral("فایل «%1» سر جای خود گذاشته نشد؛ شاید فایلی با این نام در برنامه دیگری باز است.");
        break;
    }
    text = text.arg(ShownPath(m_target));
    if (!detail.isEmpty())
        text += QChar(u'\r') + detail;
    return m_targetExisted ? text + QChar(u'\r') + PreviousFileKeptText() : text;
}

} // namespace Quillon
