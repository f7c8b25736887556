// Screens of the drawer close: the dialog with a shortage recorded, and its slip on the 80 mm
// roll and on A4 (PDF pages as PNG).
#include "Screens.h"
#include "TestSupport.h"

#include "app/paper/PaperDocument.h"
#include "pages/dayreport/DrawerCloseDocument.h"
#include "pages/dayreport/DrawerCloseForm.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace QuillonTest;
using namespace Quillon;

namespace {

void pdfScreen(const QString& pdf, const QString& name)
{
    // pdftoppm with -singlefile renders only the first page and adds ".png" to this base path in
    // the screens output folder.
    const QString base = OutputDir(u"screens"_qs) + u'/' + name;
    QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"110"_qs, u"-singlefile"_qs, pdf, base});
}

ScreenRegistrar drawerClose(u"drawer close"_qs, [] {
    TempSettingsHome home;
    LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QString key = DrawerShopKey(u"1"_qs, QString());
    DrawerClosing before;
    // A closing dated yesterday is recorded under the same key the dialog is given.
    before.at = QDateTime::currentDateTime().addDays(-1);
    before.figures = DrawerFiguresOf(3'400'000, 3'450'000, 4);
    RecordDrawerClosing(key, before);

    TDrawerCloseForm dialog(12'750'000, 7, key, u"کلینیک چشم‌پزشکی آوا"_qs, u"سارا کریمی"_qs);
    dialog.show();
    QTest::keyClicks(dialog.CountedEdit, u"12700 "_qs);
    QVERIFY(QFileInfo::exists(SaveScreen(&dialog, u"drawer-close-typed"_qs)));
    dialog.aRecord->trigger();
    // Triggering the record action must leave a closing on the dialog before the second screen is
    // saved.
    QVERIFY(dialog.closing());
    QVERIFY(QFileInfo::exists(SaveScreen(&dialog, u"drawer-close-recorded"_qs)));

    // The PDFs go to a temporary folder that is removed at the end, so only the PNGs stay in the
    // output.
    QTemporaryDir dir;
    for (const auto& [layout, name] :
         {std::pair{PaperLayout::Roll80, u"drawer-slip-roll"_qs}, std::pair{PaperLayout::A4, u"drawer-slip-a4"_qs}}) {
        const QString pdf = dir.filePath(name + u".pdf"_qs);
        // Both layouts are rendered from the same closing that the dialog recorded.
        QVERIFY(SaveDocumentAsPdf(DrawerCloseDocument(*dialog.closing()), layout, pdf));
        pdfScreen(pdf, name);
    }
});

} // namespace
