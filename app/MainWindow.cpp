#include "app/MainWindow.h"
#include "app/CompareWindow.h"
#include "app/ExploreWindow.h"
#include "ui/SignalCatcher.h"

#include "animation/Animation.h"
#include "colour/Legend.h"
#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/TextFile.h"
#include "graphs/ClimateStrip.h"
#include "graphs/Readout.h"
#include "graphs/StaticGraphs.h"
#include "specs/SpecialEffectsWindow.h"
#include "ui/AutoLabel.h"
#include "ui/Dialogs.h"
#include "ui/ImageControl.h"
#include "ui/QtPump.h"
#include "ui/RadioGroup.h"

#include <filesystem>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>
#include <system_error>

namespace {

QPushButton* makeButton(QWidget* parent, int left, int top, int width, int height,
                        const QString& caption, bool enabled)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, width, height);
    button->setEnabled(enabled);
    return button;
}

} // namespace

const QString MainWindow::kFileFilter =
    QStringLiteral("Time/depth data file (*.asg *.tdd *.tdc);;netCDF file (*.nc);;All files (*)");

QString MainWindow::fileDialogTitle(int k)
{
    static const char* const ordinals[] = {"first", "second", "third", "fourth", "fifth"};
    return QStringLiteral("Select %1 Time/Depth datafile").arg(QLatin1String(ordinals[k - 1]));
}

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, std::unique_ptr<Pump> pump,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , workspace_(devicePixelRatioF())
    , state_(workspace_.session)
    , dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>())
    , pump_(pump ? std::move(pump) : std::make_unique<QtPump>())
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Vosterim"));
    setFont(QtCanvas::defaultFont());
    // Numbers show a decimal point whatever the user's locale.
    setLocale(QLocale::c());
    // Data files dropped on the window load as if chosen in the dialog.
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The file labels' tooltips tell what each file holds: show them also while a dialog or
    // the special effects window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    move(141, 0);
    resize(1061, 700);

    const QString filename = QStringLiteral("Filename");
    Image2 = new ImageControl(this, workspace_.graph2);
    Image1 = new ImageControl(this, workspace_.graph1);
    imgBIG = new ImageControl(this, workspace_.bigGraph);
    fileLabel1 = new AutoLabel(this, 80, 26, 43, 14, filename);
    fileLabel2 = new AutoLabel(this, 80, 46, 43, 14, filename);
    rdgrpNoGraphs = new RadioGroup(this, 7, 2, 65, 126, QStringLiteral(" No. of T/D Graphs "),
                                   {"1", "2", "3", "4", "5"});
    rdgrpNoGraphs->setItemIndex(0);
    bttnSelectFiles = makeButton(this, 7, 128, 137, 25, QStringLiteral("Select T/D file(s)"), true);
    bttnGrayscale =
        makeButton(this, 152, 128, 137, 25, QStringLiteral("Continuous grayscale"), false);
    bttnSpecialEffects =
        makeButton(this, 6, 155, 138, 25, QStringLiteral("Special Effects"), false);
    bttnShowAnim = makeButton(this, 152, 155, 137, 25, QStringLiteral("Show animation"), false);
    imgANIM = new ImageControl(this, workspace_.panel(1));
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(535, 183, 410, 20);
    progressBar->setTextVisible(false);
    progressBar->hide();
    oldestYearLabel = new AutoLabel(this, 496, 185, 33, 14, QString(), true);
    oldestYearLabel->hide();
    youngestYearLabel = new AutoLabel(this, 955, 185, 33, 14, QString());
    youngestYearLabel->hide();
    imgANIM1 = new ImageControl(this, workspace_.panel(2));
    imgANIM2 = new ImageControl(this, workspace_.panel(3));
    imgANIM3 = new ImageControl(this, workspace_.panel(4));
    imgANIM4 = new ImageControl(this, workspace_.panel(5));
    fileLabel3 = new AutoLabel(this, 80, 66, 43, 14, filename);
    fileLabel4 = new AutoLabel(this, 80, 85, 43, 14, filename);
    fileLabel5 = new AutoLabel(this, 80, 104, 43, 14, filename);
    // The file labels start right of the radio group, however wide its caption made it.
    for (int k = 1; k <= kMostGraphs; ++k)
        fileLabel(k)->move(rdgrpNoGraphs->geometry().right() + 9, fileLabel(k)->y());
    Image4 = new ImageControl(this, workspace_.climateStrip);

    // Beyond the classic layout: the static graphs on demand and the readout of the value
    // under the pointer, in the free space right of the buttons.
    bttnShowGraphs = makeButton(this, 297, 155, 137, 25, QStringLiteral("Show graphs"), false);
    bttnClassLeg = makeButton(this, 297, 128, 137, 25, QStringLiteral("Class legend..."), false);
    lblReadout = new QLabel(this);
    lblReadout->setGeometry(441, 128, 610, 18);
    lblReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblReadout->setTextFormat(Qt::PlainText);
    // Below the readout's line, the colour key of what is drawn; its items tell more when
    // pointed at.
    imgKey = new ImageControl(this, workspace_.key);
    imgKey->onMouseMove = [this](const QPoint& at) {
        for (const KeyArea& area : workspace_.keyAreas())
            if (at.x() >= area.left && at.x() < area.right && at.y() >= area.top &&
                at.y() < area.bottom) {
                imgKey->setToolTip(QString::fromStdString(area.tip));
                return;
            }
        imgKey->setToolTip(QString());
    };
    // "Show graphs" is usable exactly when "Show animation" is.
    bttnShowAnim->installEventFilter(this);
    // "Class legend..." is usable exactly when "Continuous grayscale" is.
    bttnGrayscale->installEventFilter(this);
    for (ImageControl* image : allImages()) {
        image->onLeave = [this] {
            pointerImage_ = nullptr;
            if (workspace_.playing)
                showPlayerState();
            else
                lblReadout->setText(changeNotice_.isEmpty() ? restingReadout_ : changeNotice_);
        };
        image->onContextMenu = [this, image](const QPoint& at) { imageMenu(image, at); };
        image->onClick = [this, image](const QPoint& at) { openCellPlot(image, at); };
        if (image == imgBIG || image == Image1 || image == Image2)
            image->onDoubleClick = [this, image](const QPoint&) {
                if (!image->cells.path.empty())
                    openExplore(image->cells.path);
            };
    }

    connect(rdgrpNoGraphs, &RadioGroup::clicked, this, &MainWindow::graphCountClicked);
    connect(bttnSelectFiles, &QPushButton::clicked, this, &MainWindow::selectFilesClicked);
    connect(bttnGrayscale, &QPushButton::clicked, this, &MainWindow::grayscaleClicked);
    connect(bttnSpecialEffects, &QPushButton::clicked, this, &MainWindow::specialEffectsClicked);
    connect(bttnShowAnim, &QPushButton::clicked, this, &MainWindow::showAnimationClicked);
    connect(bttnShowGraphs, &QPushButton::clicked, this, &MainWindow::showGraphsClicked);
    connect(bttnClassLeg, &QPushButton::clicked, this, &MainWindow::classLegendClicked);
    Image1->onMouseMove = [this](const QPoint& at) {
        image1MouseMoved();
        showReadout(Image1, at);
    };
    Image2->onMouseMove = [this](const QPoint& at) {
        image2MouseMoved();
        showReadout(Image2, at);
    };
    for (ImageControl* image : {imgBIG, imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4})
        image->onMouseMove = [this, image](const QPoint& at) {
            bigImageMouseMoved();
            showReadout(image, at);
        };

    buildWindow();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    dialogFolder_ = QString::fromStdString(WorkingFolder());
    // Never over a file an explore window of this one shows, or the legend beside it: the
    // history window of a cell clicked there saves through the workspace's guard.
    workspace_.alsoRead = [this] {
        std::vector<std::string> read;
        for (const ExploreWindow* explore : findChildren<ExploreWindow*>())
            for (const ScannedRun* shown : {explore->run(), explore->other()})
                if (shown)
                    for (const std::string& file : FilesRead({shown->path}, true))
                        read.push_back(file);
        for (const CompareWindow* compare : findChildren<CompareWindow*>())
            for (const std::string& file : FilesRead(compare->paths(), true))
                read.push_back(file);
        return read;
    };
}

bool MainWindow::event(QEvent* e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        guarded([this] { activated(); });
    return handled;
}

void MainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        // At its place when the screen is wide enough; on a narrower one moved left as far as
        // needed, so that the fifth panel and the colour key at its right edge are seen whole.
        if (const QScreen* s = screen())
            move(fittedPosition(pos(), frameGeometry().size().expandedTo(size()),
                                s->availableGeometry()));
        // Without a window manager nothing activates a new window: ask for it, so that the
        // activation handler (and with it a batch run) runs on a bare X server too.
        raise();
        activateWindow();
    }
}

QPoint MainWindow::fittedPosition(QPoint wanted, QSize size, QRect available)
{
    const int x =
        std::max(available.left(), std::min(wanted.x(), available.right() + 1 - size.width()));
    const int y =
        std::max(available.top(), std::min(wanted.y(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void MainWindow::activated()
{
    // The window's background is white (its palette); paint it afresh.
    update();
    // A batch run would rescan the files under the running playback or export: it waits for
    // the first activation after it.
    if (workspace_.playing || workspace_.exporting)
        return;
    std::error_code ec;
    state_.batchMode = std::filesystem::is_regular_file(
        std::filesystem::path(WorkingFolder()) / kBatchFileName, ec);
    if (state_.batchMode)
        runBatchIfDue();
}

void MainWindow::guarded(const std::function<void()>& work)
{
    try {
        work();
        return;
    } catch (const std::exception& error) {
        if (!dialogs_->errorBox(this, QString::fromUtf8(error.what())))
            endProgram();
    }
}

void MainWindow::endProgram()
{
    close();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::graphCountClicked()
{
    guarded([this] { applyGraphCount(); });
}
void MainWindow::selectFilesClicked()
{
    guarded([this] { selectFiles(); });
}
void MainWindow::grayscaleClicked()
{
    guarded([this] { chooseGrayscale(); });
}
void MainWindow::showAnimationClicked()
{
    guarded([this] { showAnimation(); });
}

void MainWindow::showGraphsClicked()
{
    guarded([this] { showGraphs(); });
}

void MainWindow::classLegendClicked()
{
    guarded([this] { chooseClassLegend(); });
}

void MainWindow::specialEffectsClicked()
{
    if (effectsWindow_)
        effectsWindow_->exec();
}

void MainWindow::image1MouseMoved()
{
    Image1->setCursor(Qt::CrossCursor);
}
void MainWindow::image2MouseMoved()
{
    Image2->setCursor(Qt::CrossCursor);
}
void MainWindow::bigImageMouseMoved()
{
    imgBIG->setCursor(Qt::CrossCursor);
}

void MainWindow::applyGraphCount()
{
    bttnSelectFiles->setEnabled(rdgrpNoGraphs->itemIndex() >= 0);
    bttnGrayscale->setEnabled(false);
}

void MainWindow::takeGraphCount()
{
    workspace_.graphs = rdgrpNoGraphs->itemIndex() + 1;
}

void MainWindow::showPictures()
{
    for (ImageControl* image : allImages())
        image->showPicture();
    imgKey->showPicture();
}

void MainWindow::selectFiles()
{
    if (workspace_.exporting)
        return;
    chooseFiles([this](int k) {
        return dialogs_->openFile(this, fileDialogTitle(k), kFileFilter, dialogFolder_);
    });
}

void MainWindow::loadFiles(const std::vector<std::string>& paths)
{
    if (workspace_.playing || workspace_.exporting || workspace_.batchRunning)
        return; // the commands that change the files do nothing then
    const auto n = static_cast<int>(paths.size());
    if (n < 1 || n > kMostGraphs)
        throw AppError("Vosterim shows 1 to " + std::to_string(kMostGraphs) + " data files; " +
                       std::to_string(n) + " were given.");
    // Every file is checked before any is taken, so that a wrong name leaves what was loaded;
    // each is named by its full path, as the file dialog names it.
    std::vector<std::string> full;
    for (const std::string& path : paths) {
        // A run in a file of another format ("soil.nc:TSOI") is checked by its file, and keeps
        // its field after the file's full path.
        const RunReader* reader = ReaderOf(path);
        const std::string file = reader ? reader->fileOf(path) : path;
        TextFile check(file);
        // In bytes (a name need not be UTF-8), without "." steps; a ".." stays, since after a
        // link it leads elsewhere than the text before it suggests.
        std::filesystem::path named;
        for (const auto& step : std::filesystem::absolute(file))
            if (step != ".")
                named /= step;
        full.push_back(named.string() +
                       (path.starts_with(file) ? path.substr(file.size()) : std::string()));
    }
    rdgrpNoGraphs->setItemIndex(n - 1);
    applyGraphCount();
    chooseFiles([&full](int k) {
        return std::optional<std::string>(full[static_cast<std::size_t>(k - 1)]);
    });
    // One command shows the data: without a batch file (which draws what it says at the first
    // activation), the grayscale and the static graphs of files 1 and 2 at once.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(WorkingFolder()) / kBatchFileName,
                                         ec) ||
        !bttnGrayscale->isEnabled())
        return;
    const QString notices = lblReadout->text();
    chooseGrayscale();
    showGraphs();
    QString hint =
        n > 2 ? QStringLiteral("Files 1 and 2 are drawn; \"Show animation\" plays "
                               "all %1.")
                    .arg(n)
              : QStringLiteral("\"Show animation\" plays %1.")
                    .arg(n == 1 ? QStringLiteral("the file") : QStringLiteral("both files"));
    // A file whose header announces no row or no layer cannot be played: said instead.
    for (int k = 1; k <= n; ++k)
        if (const ScannedFile& f = workspace_.lastScan[static_cast<std::size_t>(k)];
            f.scanned && f.hasHeader && (f.rows <= 0 || f.cols <= 0)) {
            hint = QString::fromStdString(VisibleText(BareFileName(state_.run(k).path))) +
                   QStringLiteral(" announces no row or no layer: \"Show animation\" cannot play "
                                  "it.");
            break;
        }
    restingReadout_ = notices.isEmpty() ? hint : notices + QStringLiteral("; ") + hint;
    lblReadout->setText(restingReadout_);
    lblReadout->setToolTip(restingReadout_);
}

namespace {

/// The local files a drag carries, or nothing when it carries anything else.
std::vector<std::string> droppedFiles(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        // The name's bytes as the file manager encoded them: a name need not be UTF-8.
        const bool here = url.host().isEmpty() || url.host() == QStringLiteral("localhost");
        paths.push_back(
            here ? QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                       .toStdString()
                 : url.toLocalFile().toStdString());
    }
    return paths;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const std::size_t n = droppedFiles(event->mimeData()).size();
    if (n >= 1 && n <= kMostGraphs && !workspace_.playing && !workspace_.exporting &&
        !workspace_.batchRunning)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = droppedFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    guarded([&] { loadFiles(paths); });
}

void MainWindow::chooseFiles(const std::function<std::optional<std::string>(int k)>& choose)
{
    clearImages();
    if (rdgrpNoGraphs->itemIndex() < 0)
        return;
    takeGraphCount();
    const int n = workspace_.graphs;
    const bool complete = workspace_.chooseFiles([&](int k) {
        const auto chosen = choose(k);
        if (chosen && !chosen->empty())
            dialogFolder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
        return chosen;
    });

    for (int k = 1; k <= kMostGraphs; ++k) {
        fileLabel(k)->setCaption(QString());
        fileLabel(k)->setToolTip(QString());
    }
    for (int k = 1; k <= n; ++k)
        fileLabel(k)->setCaption(VisibleText(BareFileName(state_.run(k).path)));

    bttnGrayscale->setEnabled(complete);
    bttnSpecialEffects->setEnabled(complete);
    // After a selection with a cancelled dialog the graphs would draw the new files on the
    // scan of the old ones: nothing draws until a complete selection (or a batch run) has
    // scanned what it would draw.
    bttnShowAnim->setEnabled(complete && workspace_.coloursChosen);
    if (complete)
        showScan(workspace_.scanFiles(true), n);
}

void MainWindow::showScan(const std::array<ScannedFile, 6>& files, int n)
{
    QStringList notices;
    for (int k = 1; k <= kMostGraphs; ++k) {
        const ScannedFile& f = files[static_cast<std::size_t>(k)];
        if (k > n || !f.scanned) {
            fileLabel(k)->setToolTip(QString());
            continue;
        }
        // A newline or a byte that is no UTF-8 in a name is written out, so that two names
        // never look alike.
        const std::string name = VisibleText(BareFileName(state_.run(k).path));
        // Plain text, whatever the name holds ("<i>odd.asg" is no markup).
        fileLabel(k)->setToolTip(Qt::convertFromPlainText(
            QString::fromStdString(name + "\n" + FileSummary(f)), Qt::WhiteSpaceNormal));
        if (const std::string notice = RowsEndedNotice(name, f); !notice.empty())
            notices << QString::fromStdString(notice);
    }
    // The rows of a file that ended early are no error for the scan, but the user is told,
    // and told again whenever the readout has nothing else to say.
    restingReadout_ = notices.join(QStringLiteral("; "));
    lblReadout->setText(restingReadout_);
    lblReadout->setToolTip(notices.join(QStringLiteral("\n")));
}

void MainWindow::settingsApplied()
{
    if (workspace_.playing || workspace_.exporting || workspace_.batchRunning)
        return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(WorkingFolder()) / kBatchFileName,
                                         ec))
        return;
    if (workspace_.staticGraphsShown)
        guarded([this] { showGraphs(); });
}

void MainWindow::chooseGrayscale()
{
    clearImages();
    workspace_.chooseGrayscale();
    // While frames are shown "Show animation" stays disabled; it comes back afterwards.
    if (workspace_.playing)
        enableShowAnimAfterPlayback_ = true;
    else
        bttnShowAnim->setEnabled(true);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == bttnShowAnim && e->type() == QEvent::EnabledChange)
        bttnShowGraphs->setEnabled(bttnShowAnim->isEnabled());
    if (watched == bttnGrayscale && e->type() == QEvent::EnabledChange)
        bttnClassLeg->setEnabled(bttnGrayscale->isEnabled());
    return playerKey(watched, e) || QWidget::eventFilter(watched, e);
}

void MainWindow::chooseClassLegend()
{
    if (workspace_.playing || workspace_.exporting)
        return; // held while the frames are shown, as the file selection is
    const auto chosen =
        dialogs_->openFile(this, QStringLiteral("Select legend file"),
                           QStringLiteral("Legend file (*.leg);;All files (*)"), dialogFolder_);
    if (!chosen || chosen->empty())
        return;
    dialogFolder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
    // Read first (an error names the chosen file), then copied safely beside data file 1,
    // never over a data file of the run.
    const std::string legendBeside = LegendFileName(state_.run(1).path);
    {
        ClassLegend check;
        ReadLegendFileAt(check, *chosen);
    }
    // Another legend beside data file 1 is not replaced unasked (a batch run, which the user
    // wrote, replaces it silently).
    std::error_code ec;
    if (legendBeside != *chosen && std::filesystem::is_regular_file(legendBeside, ec) &&
        !std::filesystem::equivalent(legendBeside, *chosen, ec) &&
        !SameContent(legendBeside, *chosen) &&
        !dialogs_->ask(this, QString::fromStdString("Replace the legend " +
                                                    fileMessage("", legendBeside).substr(1) +
                                                    " beside the first data file with a copy of " +
                                                    fileMessage("", *chosen).substr(1) +
                                                    "?\n\nThe legend there now "
                                                    "is lost; No leaves it and changes nothing.")))
        return;
    workspace_.chooseLegend(*chosen);
    // What is on screen was drawn with other colours: the graphs are drawn again in the
    // legend's (the readout and the key then agree with them), anything else is cleared, as
    // "Continuous grayscale" clears it.
    const bool redraw = workspace_.staticGraphsShown;
    clearImages();
    if (redraw)
        showGraphs();
    if (workspace_.playing)
        enableShowAnimAfterPlayback_ = true;
    else
        bttnShowAnim->setEnabled(true);
}

void MainWindow::showGraphs()
{
    if (workspace_.exporting)
        return; // the export reads the files and the state as they are
    clearImages();
    for (QWidget* w :
         std::initializer_list<QWidget*>{progressBar, oldestYearLabel, youngestYearLabel})
        w->hide();
    takeGraphCount();
    // What was drawn shows, also when an error ends the drawing.
    const auto shown = qScopeGuard([this] { showPictures(); });
    bool first = true;
    workspace_.drawStaticGraphs([&](Picture&) {
        showPictures();
        if (first)
            repaint(); // the cleared state shows before the drawing starts
        first = false;
    });
}

void MainWindow::showKey(const std::vector<int>& graphs)
{
    if (workspace_.showKey(graphs))
        imgKey->showPicture();
}

void MainWindow::clearImages()
{
    workspace_.clearPictures();
    showPictures();
}

AutoLabel* MainWindow::fileLabel(int k) const
{
    AutoLabel* const labels[] = {fileLabel1, fileLabel2, fileLabel3, fileLabel4, fileLabel5};
    return labels[k - 1];
}

std::vector<ImageControl*> MainWindow::allImages() const
{
    return {imgBIG, imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4, Image1, Image2, Image4};
}

void MainWindow::runBatchIfDue()
{
    if (!workspace_.runBatchIfDue(*this))
        lblReadout->setText(QStringLiteral(
            "The batch run stopped at an error: it runs again once TDGraphBatch.txt or a file it "
            "names has changed."));
}

void MainWindow::runBatch()
{
    workspace_.runBatch(*this);
}

void MainWindow::graphCountSet(int graphs)
{
    rdgrpNoGraphs->setItemIndex(graphs - 1);
    applyGraphCount();
    clearImages();
}

void MainWindow::filesNamed(const std::string& file1, const std::string& file2, bool complete)
{
    fileLabel1->setCaption(ShortenedPath(VisibleText(file1)));
    fileLabel2->setCaption(ShortenedPath(VisibleText(file2)));
    bttnGrayscale->setEnabled(complete);
    bttnSpecialEffects->setEnabled(complete);
}

void MainWindow::scanned(const std::array<ScannedFile, 6>& files, int n)
{
    showScan(files, n);
}

void MainWindow::coloursChosen()
{
    clearImages();
    if (workspace_.playing)
        enableShowAnimAfterPlayback_ = true;
    else
        bttnShowAnim->setEnabled(true);
}
