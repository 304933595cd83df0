#pragma once

#include "animation/Animation.h"
#include "animation/Pump.h"
#include "app/CellPlot.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "graphs/ColourKey.h"
#include "ui/Dialogs.h"
#include "ui/Workspace.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>

class CompareWindow;
class ExploreWindow;

class AutoLabel;
class QLabel;
class QPaintDevice;
class ImageControl;
class QProgressBar;
class QPushButton;
class RadioGroup;
class SignalCatcher;
class SpecialEffectsWindow;

/// The main window: its controls at fixed positions showing the pictures of a workspace, thin
/// event handlers and the workers that the handlers and the batch run call. Its concerns live
/// in files of their own: MainWindow.cpp the layout, the commands and the batch run, Player.cpp
/// the animation's playback and keys, ImageActions.cpp the readout and the image menu.
class MainWindow : public QWidget, private BatchRunView {
    Q_OBJECT
public:
    /// `dialogs` and `pump` replace the real Qt dialogs and event pump (tests); null means the
    /// real ones. Construction runs buildWindow.
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = nullptr,
                        std::unique_ptr<Pump> pump = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& state() { return workspace_.session; }
    Workspace& workspace() { return workspace_; }
    Dialogs& dialogs() { return *dialogs_; }
    /// The special effects window that "Special Effects" shows; not owned.
    void setEffectsWindow(SpecialEffectsWindow* effectsWindow) { effectsWindow_ = effectsWindow; }

    // Handlers.
    void buildWindow();
    void activated();
    void graphCountClicked();
    void selectFilesClicked();
    void grayscaleClicked();
    void specialEffectsClicked();
    void showAnimationClicked();
    void showGraphsClicked();
    void classLegendClicked();
    void image1MouseMoved();
    void image2MouseMoved();
    void bigImageMouseMoved();

    // Workers.
    void applyGraphCount();
    void selectFiles();
    void chooseGrayscale();
    void showAnimation();
    void showGraphs();
    /// Asks for a legend file and installs it beside data file 1 as a batch run does, then
    /// chooses the class legend.
    void chooseClassLegend();
    void clearImages();
    /// Loads 1 to 5 data files as if chosen one by one in the file dialog, with as many
    /// graphs; a wrong count or a file that cannot be opened throws AppError naming it, and
    /// then nothing changes. Does nothing while the frames are shown or a batch runs.
    void loadFiles(const std::vector<std::string>& paths);
    /// Runs the batch file of the working folder: loads the files it names, installs its
    /// legend or the grayscale, then plays the animation or draws the static graphs.
    void runBatch();

    /// A setting of the special effects window was applied: static graphs on screen are drawn
    /// again with it, unless a batch file drives the window (its run redraws at the next
    /// activation) or frames are being shown.
    void settingsApplied();

    /// Where a window of `size` wanted at `wanted` stands on a screen whose free area is
    /// `available`: where wanted when it fits, otherwise moved left and up as far as needed
    /// (never past the area's left or top edge).
    static QPoint fittedPosition(QPoint wanted, QSize size, QRect available);

    /// Runs `work`; an error that ends it is shown in the standard error box, whose Cancel ends
    /// the program.
    void guarded(const std::function<void()>& work);

    /// Folder the file dialog opens in, as set at creation (the working folder) and moved to
    /// the folder of the last chosen file.
    QString dialogFolder() const { return dialogFolder_; }

    // Controls, in creation order (later ones are drawn over earlier ones).
    ImageControl* Image2;
    ImageControl* Image1;
    ImageControl* imgBIG;
    AutoLabel* fileLabel1;
    AutoLabel* fileLabel2;
    RadioGroup* rdgrpNoGraphs;
    QPushButton* bttnSelectFiles;
    QPushButton* bttnGrayscale;
    QPushButton* bttnSpecialEffects;
    QPushButton* bttnShowAnim;
    ImageControl* imgANIM;
    QProgressBar* progressBar;
    AutoLabel* oldestYearLabel;
    AutoLabel* youngestYearLabel;
    ImageControl* imgANIM1;
    ImageControl* imgANIM2;
    ImageControl* imgANIM3;
    ImageControl* imgANIM4;
    AutoLabel* fileLabel3;
    AutoLabel* fileLabel4;
    AutoLabel* fileLabel5;
    ImageControl* Image4;
    // Added to the classic layout.
    QPushButton* bttnShowGraphs; ///< draws the static graphs of the loaded files
    QPushButton* bttnClassLeg;   ///< "Class legend...": a legend file chosen in a dialog
    QLabel* lblReadout;          ///< what lies under the pointer; the player keys while playing
    ImageControl* imgKey;        ///< the colour key of the images on screen, under the readout

    /// Shows the colour key of data sets `graphs` as they are drawn now; redraws it only when
    /// it changed.
    void showKey(const std::vector<int>& graphs);
    /// The data sets the key shown last is of, and that key.
    const std::vector<int>& keyGraphs() const { return workspace_.keyGraphs(); }
    const ColourKey& shownKey() const { return workspace_.shownKey(); }

    /// Writes the image as drawn to a PNG file the user chooses.
    void saveImage(ImageControl* image);
    /// Exports the animation of the loaded files as the workspace does (see there); a signal
    /// that ends the program cancels it too. Meanwhile the commands that load files or draw do
    /// nothing.
    bool exportAnimation(const std::string& path, const std::function<bool(int)>& progress,
                         std::optional<bool> asMp4 = std::nullopt);
    /// Asks for a file and exports the animation into it, with a progress dialog.
    void saveAnimation();
    /// From now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a logout) end the program
    /// cleanly: an export under way is cancelled and its unfinished file removed, a playback
    /// stopped, then the program quits with status 128 + the signal. A signal ignored at start
    /// (nohup) stays ignored.
    void catchSignals();
    /// The signal that ends the program, or 0.
    int endingSignal() const { return endingSignal_; }
    /// Why `path` must not be written (a file this run reads), or empty.
    std::string whyNotWrite(const std::string& path, const char* what = "the image is") const;
    /// Opens the history and profile of the cell drawn at `at` of `image`, if one is.
    void openCellPlot(ImageControl* image, const QPoint& at);
    /// Shows the history and profile of `cell` in the history window.
    void showCellPlot(const PlotCell& cell);
    /// Opens a new explore window on the data file `path` (the difference with `other` when
    /// given), with the class legend loaded, or the one beside the file.
    ExploreWindow* openExplore(const std::string& path, const std::string& other = {});
    /// A compare window of the runs loaded.
    CompareWindow* openCompare();
    /// Asks for a file and writes the data file `dataFile` whole to it as netCDF.
    void saveAsNetcdf(const std::string& dataFile);
    /// The data file an image shows (a static graph or an animation panel); empty for others.
    std::string fileOfImage(ImageControl* image) const;
    /// The cell drawn at `at` of `image`, as the history window reads it.
    std::optional<PlotCell> cellAt(ImageControl* image, const QPoint& at) const;
    /// The graph (1..5) of animation panel `image`, or 0 when it is no panel.
    int panelGraph(ImageControl* image) const;
    /// The history window, once a cell was clicked; null before.
    CellPlotWindow* cellPlot() const { return cellPlot_; }
    /// Puts the image as drawn on the clipboard.
    void copyImage(ImageControl* image);
    /// The animation is paused (Space) while it plays.
    bool paused() const { return paused_; }
    /// The animation starts again after its last row (L) until stopped.
    bool looping() const { return looping_; }
    /// The step asked for while paused (Left, Right, Home, End, a click on the progress bar),
    /// each handed over once.
    AnimationView::Seek takeSeek();

    /// Label of data file k = 1..5 (fileLabel1, fileLabel2, fileLabel3, fileLabel4, fileLabel5).
    AutoLabel* fileLabel(int k) const;
    /// The images in the order clearImages paints them.
    std::vector<ImageControl*> allImages() const;

    /// Dialog titles of data files 1..5, and the dialog's filter.
    static QString fileDialogTitle(int k);
    static const QString kFileFilter;

    /// The animation is playing its frames.
    bool playing() const { return workspace_.playing; }

    /// The row of the profile drawn last on the animation panels; 0: none.
    int shownRow() const { return workspace_.shownProfile.row; }
    /// Notes the profile just drawn on the panels in use (the animation's view calls it).
    void profileDrawn(const AnimationView::Profile& profile);
    /// Says in the readout band which file of `setup` was rewritten on disk during the
    /// playback, and at which row its rows end, once.
    void noteChangedFiles(const AnimationSetup& setup);
    /// "2011 BP - row 490 of 2500": the year the panels show, and where it lies; empty before
    /// the first profile.
    QString yearLine() const;
    /// What the readout says of pixel `at` of `image`: empty where no cell was drawn.
    std::string readout(ImageControl* image, const QPoint& at) const;

signals:
    /// The animation panels now show the profile of data row `row` (0: none).
    void profileShown(int row);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void endProgram();
    void showReadout(ImageControl* image, const QPoint& at);
    void imageMenu(ImageControl* image, const QPoint& globalPos);
    void showPlayerState();
    /// The file selection, with `choose` giving data file k (nothing: cancelled).
    void chooseFiles(const std::function<std::optional<std::string>(int k)>& choose);
    /// Runs the batch unless its last run failed and none of the files it read changed since.
    void runBatchIfDue();
    /// The controls show the workspace's pictures as they are now.
    void showPictures();
    /// The graph count chosen, told to the workspace.
    void takeGraphCount();
    // What the batch run shows as it goes.
    void graphCountSet(int graphs) override;
    void filesNamed(const std::string& file1, const std::string& file2, bool complete) override;
    void scanned(const std::array<ScannedFile, 6>& files, int n) override;
    void coloursChosen() override;
    /// Shows what the scan found: a tooltip on each file label, and in the readout band where
    /// the rows of a file ended early. `n`: the files scanned.
    void showScan(const std::array<ScannedFile, 6>& files, int n);
    /// The player's keys and the click on the progress bar during the playback. True when `e`
    /// was one.
    bool playerKey(QObject* watched, QEvent* e);

    CellPlotWindow* cellPlot_ = nullptr; ///< owned as a child window

    Workspace workspace_;
    Session& state_; ///< the workspace's session
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Pump> pump_;
    SpecialEffectsWindow* effectsWindow_ = nullptr;
    QString dialogFolder_;
    bool shownOnce_ = false;
    bool enableShowAnimAfterPlayback_ = false;
    bool closing_ = false;   ///< the window was closed during the playback: end it
    bool stopKey_ = false;   ///< Esc during the playback: end it
    bool paused_ = false;    ///< Space during the playback: hold it
    int endingSignal_ = 0;   ///< a signal ends the program
    QString changeNotice_;   ///< a file rewritten during the last playback, and where
    QString restingReadout_; ///< what the readout says when the pointer is on no cell
    std::unique_ptr<SignalCatcher> signals_;
    bool looping_ = false; ///< L during the playback: start again after the last row
    std::deque<AnimationView::Seek> seeks_; ///< steps asked for while paused, not yet taken
    ImageControl* pointerImage_ = nullptr;  ///< the image the pointer moved over last
    QPoint pointerAt_;                      ///< and where
};
