#include "app/untTDGraph.h"
#include "specs/untTDSpecs.h"
#include "ui/RadioGroup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vosterim"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vosterim"));

    PrefetchBatchFiles();
    TfrmTDGraph frmTDGraph;
    TfrmSpecs frmSpecs(
        frmTDGraph.state(), frmTDGraph.dialogs(),
        [&frmTDGraph] { return frmTDGraph.rdgrpNoGraphs->itemIndex(); }, &frmTDGraph);
    frmTDGraph.setSpecs(&frmSpecs);
    frmTDGraph.show();
    return app.exec();
}
