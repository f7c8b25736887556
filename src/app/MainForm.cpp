#include "MainForm.h"
#include "ErrorReport.h"
#include "service/BuildInfo.h"
#include "service/SessionState.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    Session().BuildDate = TLib::getDateBuild();
    setWindowTitle(TLib::ApplicationTitle() + QStringLiteral(" ") + Session().BuildDate);
    resize(1024, 700);
}
