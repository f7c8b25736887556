/*
 * Maps two typed letters to their counterparts for chosen windows. One filter on the application
 * inspects every key press, key release and input-method commit. Only where the text would change
 * and the target lies under a root flagged by installOn does it swallow the event and send a
 * mapped copy to the same object.
 */
#include "app/KeyMapping.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace Quillon {

QString MapTypedText(const QString& text)
{
    QString mapped = text;
    mapped.replace(QChar(0x06CC), QChar(0x064A));
    mapped.replace(QChar(0x06A9), QChar(0x0643));
    return mapped;
}

void PersianKeyMapper::installOn(QWidget* root)
{
    static auto* mapper = new PersianKeyMapper; // one filter serves every window; lives for the run
    // The filter sits on the application so that it sees keys of every child, present and future,
    // but it acts only on widgets inside a registered root.
    static bool installed = false;
    if (!installed) {
        qApp->installEventFilter(mapper);
        installed = true;
    }
    // The flag is set per widget, so marking the same root again changes nothing, and each new
    // root needs no second filter.
    root->setProperty("quillonMapsTypedLetters", true);
}

namespace {
bool insideMappedRoot(QObject* watched)
{
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
        if (w->property("quillonMapsTypedLetters").toBool())
            return true;
    }
    return false;
}
} // namespace

bool PersianKeyMapper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString mapped = MapTypedText(key->text());
        // The copy sent below passes through this filter again, but its text no longer changes, so
        // it is delivered instead of being mapped in a loop. Returning true drops the original
        // event.
        if (mapped != key->text() && insideMappedRoot(watched)) {
            QKeyEvent replacement(key->type(), key->key(), key->modifiers(), mapped, key->isAutoRepeat(),
                                  ushort(key->count()));
            QCoreApplication::sendEvent(watched, &replacement);
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString mapped = MapTypedText(im->commitString());
        if (mapped != im->commitString() && insideMappedRoot(watched)) {
            QInputMethodEvent replacement(im->preeditString(), im->attributes());
            replacement.setCommitString(mapped, im->replacementStart(), im->replacementLength());
            QCoreApplication::sendEvent(watched, &replacement);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quillon
