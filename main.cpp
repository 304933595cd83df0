/*
 * Builds the graph window and the specs window, links them, and runs Qt's event loop.
 */
#include "app/untTDGraph.h"
#include "specs/untTDSpecs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vosterim"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vosterim"));

    TfrmTDGraph frmTDGraph;
    // Declared after frmTDGraph, whose state it takes, so it is destroyed first.
    TfrmSpecs frmSpecs(frmTDGraph.state(), &frmTDGraph);
    frmTDGraph.setSpecs(&frmSpecs);
    frmTDGraph.show();
    return app.exec();
}
