// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Vireo_Analyzer_main.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSessionManager>
#include <QStatusBar>
#include <QWindow>

#include "app/AboutBox.h"
#include "app/MainWindowLayout.h"
#include "app/MessageBoxNotifier.h"
#include "app/ProgramFont.h"
#include "app/ProgramVersion.h"
#include "app/StatusHints.h"
#include "app/WidgetCaptureControls.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/DesignPalette.h"
#include "common/MenuMnemonics.h"
#include "common/QPainterCanvas.h"
#include "common/WindowPlacement.h"
#include "graph/GraphHover.h"
#include "graph/QtGraphPrinting.h"
#include "graph/ScreenGraph.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/audio/AudioDevices.h"
#include "report/ReportFiles.h"
#include "table/PrintDate.h"
#include "table/QtEditMenu.h"
#include "table/QtQuestions.h"
#include "table/Vireo_Analyzer_table.h"
#include "common/Rgb.h"

namespace ws {
namespace {

constexpr int kClientWidth = 1106;
constexpr int kClientHeight = 661;
constexpr QPoint kDesignedPlace{50, 50};
constexpr int kTickIntervalMs = 60;

// A label centred in a lowered panel: the readouts of the VALID column.
QLabel* readoutLabel(BevelPanel* panel, const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, panel);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(panel->rect().adjusted(1, 1, -1, -1));
    return label;
}

// The caption beside a readout panel.
void sideLabel(QWidget* parent, const QRect& panel, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(panel.right() + 9, panel.top(), 110, panel.height());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

BevelPanel* readoutPanel(QWidget* parent, const QRect& place, const QString& hint) {
    auto* panel = new BevelPanel(BevelPanel::Bevel::Lowered, parent);
    panel->setGeometry(place);
    StatusHints::setHint(panel, hint);
    return panel;
}

ValueSlider* slider(QWidget* parent, const QRect& place, const QString& caption, double minimum, double maximum,
                    double value, const QString& mask, const QString& hint) {
    auto* s = new ValueSlider(parent);
    s->setGeometry(place);
    s->setCaption(caption);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setValueText(mask, QStringLiteral("%"));
    StatusHints::setHint(s, hint);
    return s;
}

RockerSwitch* rocker(QWidget* parent, const QRect& place, const QString& caption, const QColor& on, const QColor& off,
                     bool checked, const QString& hint) {
    auto* r = new RockerSwitch(parent);
    r->setGeometry(place);
    r->setCaption(caption);
    r->setLampColours(on, off);
    r->setChecked(checked);
    StatusHints::setHint(r, hint);
    return r;
}

// A window's frame; one whose size the window manager has not told yet is taken as the window
// with a title bar and thin borders.
QRect framedWindow(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry()) return frame;
    constexpr int border = 4;
    return QRect(window.pos(), window.size() + QSize(2 * border, kTitleBarHeight + border));
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                  const QString& hint) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    item->setStatusTip(hint);
    return item;
}

}  // namespace

TForm12::TForm12(const StartOptions& options, MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      options_(options),
      ownNotifier_(services.notifier == nullptr ? std::make_unique<MessageBoxNotifier>(this) : nullptr),
      notifier_(services.notifier == nullptr ? *ownNotifier_ : *services.notifier),
      fileChooser_(std::move(services.fileChooser)),
      unsavedChangesQuestion_(std::move(services.unsavedChangesQuestion)),
      openAnywayQuestion_(std::move(services.openAnywayQuestion)),
      restoreQuestion_(services.restoreQuestion ? std::move(services.restoreQuestion)
                                                : std::make_unique<QtRestoreQuestion>(this)),
      table_(state_),
      audio_(std::move(services.audio)),
      screenGraph_(graphBitmap_, geometry_),
      editing_(table_, state_, screenGraph_),
      cycle_(state_, table_, spectrumBitmap_) {
    setObjectName(QStringLiteral("Form12"));
    setPalette(designPalette());
    setWindowTitle(QStringLiteral("Tevo Wheelsight"));
    setFont(programFont());
    buildControls();
    buildMenu();
    // The designed client area, or more where the status bar takes more than the design left it:
    // the controls and views keep their designed sizes in it. The views give up room down to the
    // smallest window, which cuts nothing off.
    const int statusHeight = StatusBar->sizeHint().height();
    designedViewsArea_ = QSize(kClientWidth, std::max(kDesignedViewsArea.height(), kClientHeight - statusHeight));
    resize(kClientWidth, designedViewsArea_.height() + statusHeight + menuBar()->sizeHint().height());
    setMinimumSize(kClientWidth - kMostNarrowing, height());
    move(kDesignedPlace);
    TimerRefresh.setInterval(kTickIntervalMs);
    connect(&TimerRefresh, &QTimer::timeout, this, &TForm12::TimerRefreshTimer);

    // The recording library is there from the start of the process, as a loaded library is.
    if (!audio_) audio_ = createRecordingEngine(AudioDeviceOptions{options_.demo, options_.replayFiles}, notifier_);
    stopSwitch_ = std::make_unique<RockerStopSwitch>(*AbRockerSwitchStop);
    refreshTimer_ = std::make_unique<QtRefreshTimer>(TimerRefresh);
    gainSlider_ = std::make_unique<SliderGain>(*SliderLevel);
    capture_ = std::make_unique<AudioCapture>(*audio_, state_, *stopSwitch_, *refreshTimer_, *gainSlider_, notifier_);
    captureStep_ = std::make_unique<CaptureStep>(*audio_, state_, *stopSwitch_, notifier_, scopeBitmap_);
    connect(SliderLevel, &ValueSlider::valueChanged, this, &TForm12::SliderLevelChange);
    connect(AbRockerSwitchStop, &RockerSwitch::clicked, this, &TForm12::AbRockerSwitchStopClick);
    cycle_.CaptureAndDrawScope = [this] { captureStep_->CaptureAndDrawScope(); };
    cycle_.Record = &runRecord_;
    cycle_.DrawGraph = [this] {
        DrawingBox->update(screenGraph_.Draw(state_.SelectedTonewheel, table_));
    };
    // The desktop's logout may end the program without closing its windows.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { saveForSessionEnd(); });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!shutDown_) saveForSessionEnd();
    });
    FormCreate();
    // The About dialog is made once, after start-up; it carries the version as the caption does,
    // so the caption holds even when start-up ended early.
    aboutBox_ = std::make_unique<AboutBox>(this);
    setWindowTitle(programCaption());
}

TForm12::~TForm12() = default;

void TForm12::buildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    new StatusHints(StatusBar, this);

    Ab120Meter1 = new PointerMeter(client);
    Ab120Meter1->setGeometry(5, 8, 217, 153);
    Ab120Meter1->setTitle(QStringLiteral("Input Level (pp)"));
    Ab120Meter1->setUnit(QStringLiteral("mV"));
    Ab120Meter1->setScale(0.01, 25, 5, QStringLiteral("##0"));
    Ab120Meter1->setValueMask(QStringLiteral("###.0"));
    StatusHints::setHint(Ab120Meter1, QStringLiteral("Input level on selected input device"));

    AbPanel4 = new BevelPanel(BevelPanel::Bevel::Raised, client);
    AbPanel4->setGeometry(5, 167, 217, 466);

    const QRect validPlace(18, 23, 79, 21);
    LED_Valid = readoutPanel(AbPanel4, validPlace, QStringLiteral("Valid level detected, applied to table and graph"));
    LED_Valid->setCaption(QStringLiteral("VALID"));
    LED_Valid->setColours(Rgb(0, 48, 0).toQColor(), Rgb(48, 48, 48).toQColor());
    sideLabel(AbPanel4, validPlace, QStringLiteral("Note detected"));

    const QRect frequPlace(18, 56, 79, 21);
    PanelFrequ = readoutPanel(AbPanel4, frequPlace, QStringLiteral("Estimated frequency based on FFT sprectrum"));
    LabelFrequ = readoutLabel(PanelFrequ, QStringLiteral("0.0 Hz"), QColor(255, 0, 0));
    sideLabel(AbPanel4, frequPlace, QStringLiteral("Frequency est."));

    const QRect tgNumPlace(18, 96, 59, 21);
    PanelTGnum = readoutPanel(AbPanel4, tgNumPlace,
                              QStringLiteral("Tone wheel number according to Hammond B3/A100 numbering scheme"));
    LabelTGnum = readoutLabel(PanelTGnum, QStringLiteral("0"), QColor(0, 0, 0));
    sideLabel(AbPanel4, tgNumPlace, QStringLiteral("TG Number"));

    const QRect tgLevelPlace(18, 124, 59, 21);
    PanelTGlevel = readoutPanel(AbPanel4, tgLevelPlace, QStringLiteral("Level entry in table"));
    LabelTGlevel = readoutLabel(PanelTGlevel, QStringLiteral("0 mV"), QColor(0, 128, 0));
    sideLabel(AbPanel4, tgLevelPlace, QStringLiteral("TG Recorded Level"));

    const QRect stripPlace(18, 153, 59, 21);
    PanelStripNumber = readoutPanel(AbPanel4, stripPlace,
                                    QStringLiteral("Solder strip number, counted up from leftmost lug (1)"));
    LabelStripNumber = readoutLabel(PanelStripNumber, QStringLiteral("0"), QColor(0, 0, 0));
    sideLabel(AbPanel4, stripPlace, QStringLiteral("Solder Strip Number"));

    const QColor red(255, 0, 0), maroon(128, 0, 0);
    AbRockerSwitchStop = rocker(AbPanel4, QRect(68, 208, 75, 33), QStringLiteral("STOP"), red, maroon, true,
                                QStringLiteral("Stop aquisition and graph/meter update"));
    SliderLevel = slider(AbPanel4, QRect(18, 280, 83, 177), QStringLiteral("Input Gain"), 0.000001, 125, 100,
                         QStringLiteral("###"), QStringLiteral("Calibrate input gain"));
    SliderFineCal = slider(AbPanel4, QRect(116, 280, 83, 177), QStringLiteral("Fine Calib."), -25, 25, 10,
                           QStringLiteral("###"), QStringLiteral("Calibrate input level (fine)"));

    // The views and what stands beside them follow the window's size (resizeEvent); built here
    // as designed.
    const MainWindowLayout designed = LayOutMainWindow(kDesignedViewsArea);
    AbPanel1 = new BevelPanel(BevelPanel::Bevel::Raised, client);
    AbPanel1->setGeometry(designed.AbPanel1);
    DrawingBox = new PaintBox(AbPanel1);
    DrawingBox->setGeometry(designed.DrawingBox);
    DrawingBox->setCursor(Qt::CrossCursor);
    // Moves without a button show the values of the tonewheel under the pointer.
    DrawingBox->setMouseTracking(true);
    DrawingBox->setBitmap(&graphBitmap_);
    connect(DrawingBox, &PaintBox::mouseDown, this, &TForm12::DrawingBoxMouseDown);
    connect(DrawingBox, &PaintBox::mouseMove, this, &TForm12::DrawingBoxMouseMove);
    connect(DrawingBox, &PaintBox::mouseUp, this, &TForm12::DrawingBoxMouseUp);

    // The legend of the graph's curves, in the curves' screen colours.
    const std::pair<const char*, Rgb> legend[] = {
        {"Factory", Rgb(0, 139, 139)},
        {"Reference", Rgb(240, 160, 16)},
        {"Measured", Rgb(0, 128, 0)},
        {"Distortion", Rgb(255, 0, 255)},
    };
    QFont legendFont = programFont(14);
    legendFont.setBold(true);
    int legendTop = 14;
    for (const auto& [text, colour] : legend) {
        auto* label = new QLabel(QString::fromLatin1(text), AbPanel1);
        label->setFont(legendFont);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour.toQColor());
        label->setPalette(pal);
        label->setGeometry(designed.legendLeft, legendTop, 80, 18);
        legendTop += 22;
        legend_.push_back(label);
    }

    AbRockerSwitchEdit = rocker(AbPanel1, designed.AbRockerSwitchEdit, QStringLiteral("EDIT"), red, maroon, false,
                                QStringLiteral("Switch to edit mode so left mouse click will set level"));
    SliderScale = slider(AbPanel1, designed.SliderScale, QStringLiteral("Rec Shift"), -50, 50, 0,
                         QStringLiteral("##0"),
                         QStringLiteral("Scaling applied to all level measurements (shift complete recording up/down)"));
    connect(SliderScale, &ValueSlider::valueChanged, this, &TForm12::SliderScaleChange);

    AbPanel2 = new BevelPanel(BevelPanel::Bevel::Raised, client);
    AbPanel2->setGeometry(designed.AbPanel2);
    PaintBoxScope = new PaintBox(AbPanel2);
    PaintBoxScope->setGeometry(designed.PaintBoxScope);
    PaintBoxScope->setBitmap(&scopeBitmap_);
    StatusHints::setHint(PaintBoxScope, QStringLiteral("Oscilloscope display of input signal"));

    AbHMeterDeviation = new HorizontalMeter(client);
    AbHMeterDeviation->setGeometry(designed.AbHMeterDeviation);
    AbHMeterDeviation->setTitle(QStringLiteral("Frequ"));
    AbHMeterDeviation->setUnit(QStringLiteral("cent"));
    AbHMeterDeviation->setScale(-20, 20, 10, 5, QColor(0, 176, 0));
    AbHMeterDeviation->setValueMask(QStringLiteral("##0.0"));
    StatusHints::setHint(AbHMeterDeviation,
                         QStringLiteral("Deviation of input frequency in cents (may fluctuate on low frequencies)"));

    AbPanel3 = new BevelPanel(BevelPanel::Bevel::Raised, client);
    AbPanel3->setGeometry(designed.AbPanel3);
    PaintBoxFFT = new PaintBox(AbPanel3);
    PaintBoxFFT->setGeometry(designed.PaintBoxFFT);
    PaintBoxFFT->setBitmap(&spectrumBitmap_);
    StatusHints::setHint(PaintBoxFFT, QStringLiteral("Spectrum Analyzer, set to linear (frequency scale) or "
                                                     "logarithmic (octave scale)  X axis"));
    LogFFTswitch = rocker(AbPanel3, designed.LogFFTswitch, LogFFTswitchText(true), QColor(0, 255, 0),
                          QColor(0, 64, 0), true,
                          QStringLiteral("Set FFT analyzer to linear (frequency) or logarithmic (octave) display"));
    connect(LogFFTswitch, &RockerSwitch::clicked, this, &TForm12::LogFFTswitch_Click);
}

void TForm12::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    ImportReferenceLevelsText1 =
        menuItem(file, QStringLiteral("ImportReferenceLevelsText1"), QStringLiteral("&Import Reference Levels (Text)"),
                 QKeySequence(), QStringLiteral("Import a text file containing 91 level values to Reference column"));
    ImportReferenceLevelsText1->setData(ColRef);
    ImportLevelsText1 =
        menuItem(file, QStringLiteral("ImportLevelsText1"), QStringLiteral("Import &Levels (Text)"), QKeySequence(),
                 QStringLiteral("Import a text file containing 91 level values to Level column"));
    ImportLevelsText1->setData(ColLevel);
    for (QAction* item : {ImportReferenceLevelsText1, ImportLevelsText1})
        connect(item, &QAction::triggered, this, [this, item] { ImportLevelsTextClick(item); });
    file->addSeparator();
    ExportScaledLevelsText1 = menuItem(file, QStringLiteral("ExportScaledLevelsText1"),
                                       QStringLiteral("&Export Scaled Levels (Text)"), QKeySequence(), QString());
    connect(ExportScaledLevelsText1, &QAction::triggered, this, &TForm12::ExportScaledLevelsText1Click);
    file->addSeparator();
    PrintGraph1 = menuItem(file, QStringLiteral("PrintGraph1"), QStringLiteral("&Print Graph"),
                           QKeySequence(Qt::CTRL | Qt::Key_P), QString());
    connect(PrintGraph1, &QAction::triggered, this, &TForm12::PrintGraph1Click);
    file->addSeparator();
    CloseAnalyzer1 = menuItem(file, QStringLiteral("CloseAnalyzer1"), QStringLiteral("&Close Wheelsight"),
                              QKeySequence(Qt::CTRL | Qt::Key_Q), QString());
    connect(CloseAnalyzer1, &QAction::triggered, this, &TForm12::CloseAnalyzer1Click);

    const EditMenu edit = AddEditMenu(*menuBar(), table_);
    Undo1 = edit.Undo1;
    Redo1 = edit.Redo1;

    QMenu* actions = menuBar()->addMenu(QStringLiteral("&Actions"));
    ShowLevlelstable1 = menuItem(actions, QStringLiteral("ShowLevlelstable1"), QStringLiteral("&Show Levels table"),
                                 QKeySequence(Qt::CTRL | Qt::Key_T), QString());
    connect(ShowLevlelstable1, &QAction::triggered, this, &TForm12::ShowLevlelstable1Click);
    CopytoReference1 = menuItem(actions, QStringLiteral("CopytoReference1"),
                                QStringLiteral("&Copy Levels to Reference"), QKeySequence(Qt::CTRL | Qt::Key_R),
                                QStringLiteral("Copy recorded and scaled levels to Reference column (can be undone)"));
    connect(CopytoReference1, &QAction::triggered, this, &TForm12::CopytoReference1Click);
    ActionClearLevels = menuItem(actions, QStringLiteral("ActionClearLevels"), QStringLiteral("C&lear Levels"),
                                 QKeySequence(), QStringLiteral("Set Levels column to 0"));
    connect(ActionClearLevels, &QAction::triggered, this, &TForm12::ActionClearLevelsClick);
    actions->addSeparator();
    ResetTable1 = menuItem(actions, QStringLiteral("ResetTable1"), QStringLiteral("&Reset to Default"),
                           QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Reset to factory defaults (reload)"));
    connect(ResetTable1, &QAction::triggered, this, &TForm12::ResetTable1Click);

    SelectInputDevice1 = menuBar()->addMenu(QStringLiteral("&Input Device"));
    SelectInputDevice1->setObjectName(QStringLiteral("SelectInputDevice1"));
    // Checking one device unchecks the others; none is checked until one is chosen.
    inputDevices_ = new QActionGroup(this);
    inputDevices_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);

    About1 = menuBar()->addAction(QStringLiteral("A&bout"));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, &TForm12::About1Click);

    // F10 opens the first menu, as Alt and a menu's letter do.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });
}

void TForm12::FormCreate() {
    state_.SmoothedLevel = 0.0;
    state_.SmoothedCents = 0.0;

    settings_ = MainWindowSettings{};
    {
        QSettings store{QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication)};
        readMainWindowSettings(store, settings_);
    }
    // Placed before it is first shown: only then does the window manager put the frame where it
    // was left. Moved once shown, the window would creep by its frame's size at every start.
    const QSize frame = size() + QSize(0, kTitleBarHeight);
    move(TitleBarOnScreen(QRect(QPoint(settings_.MainFormLeft, settings_.MainFormTop), frame), AvailableScreenAreas()));
    show();
    // Before anything else fills the table.
    recovery_ = std::make_unique<TableRecovery>(table_, runRecord_, RecoveryFolder());
    connect(recovery_.get(), &TableRecovery::writeFailed, this, [this](const QString& text) { notifier_.showWarning(text); });
    std::optional<RecoveredTable> restoring = askToRestore();
    capture_->AudioInputIdx = settings_.AudioInputIdx;
    capture_->AudioInputName = settings_.AudioInputName;
    SliderLevel->setValue(settings_.InputCal);
    SliderFineCal->setValue(settings_.InputFine);

    // Reads its own settings; owned here, shown at the end of start-up.
    tableWindow_ = std::make_unique<TForm13>(table_, notifier_, std::move(fileChooser_), std::move(unsavedChangesQuestion_),
                                             std::move(openAnywayQuestion_));
    // An ordinary window of its own, which this window can be raised over, and no child widget
    // of it: a child window shares this window's shortcuts, and Ctrl+P there would be claimed by
    // both windows (so that neither prints), Alt+F would open this window's menu.
    // A stored place of this window stays, and the table goes where PlaceBeside puts it, placed
    // before it is first shown: only then does the window manager put the frame where it was
    // left. Only this window at the designed place (the first start) makes room for the table on
    // a small screen, once both are shown (placeWindowsAtFirstStart).
    const bool mainAtDesignedPlace = QPoint(settings_.MainFormLeft, settings_.MainFormTop) == kDesignedPlace;
    if (!tableWindow_->hasStoredPosition() && !mainAtDesignedPlace) tableWindow_->move(tableWindowPlaceBeside());
    const bool firstPlacing = !tableWindow_->hasStoredPosition() && mainAtDesignedPlace;
    tableWindow_->setLastTableName(settings_.LastTableUsed);
    connect(tableWindow_.get(), &TForm13::statusTextChanged, StatusBar,
            [this](const QString& hint) { StatusBar->showMessage(hint); });
    connect(tableWindow_.get(), &TForm13::copyToReferenceRequested, this, &TForm12::CopytoReference1Click);
    connect(tableWindow_.get(), &TForm13::levelsCleared, this, &TForm12::restartRunRecord);
    tableWindow_->PrintConditions = [this] { return conditionsLine(); };
    tableWindow_->WriteReport = [this](const QString& fileName) {
        runRecord_.finish();
        return WriteGeneratorReport(fileName, ReportSources{table_, runRecord_, ReportLimits{}, conditionsLine(), graphBitmap_.size()});
    };
    tableWindow_->ShowMeasuredStatus(MeasuredStatusText(runRecord_));

    SliderScale->setValue(0);
    state_.RescalePending = true;

    // Made again at the new size whenever the window's size changes the views' (resizeEvent).
    graphBitmap_ = makeViewBitmap(DrawingBox->width(), DrawingBox->height());
    scopeBitmap_ = makeViewBitmap(PaintBoxScope->width(), PaintBoxScope->height());
    spectrumBitmap_ = makeViewBitmap(PaintBoxFFT->width(), PaintBoxFFT->height());
    // Drawn once with nothing selected, not shown before the first tick.
    screenGraph_.Draw(-1, table_);

    if (!capture_->CheckLibraryVersion()) return;
    // Holding Ctrl while the program starts keeps the remembered device from being reselected.
    const bool ctrlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    fillInputDeviceMenu(capture_->BuildInputDeviceMenu(ctrlHeld));

    state_.SelectedTonewheel = 1;
    state_.HarmonicPercent.fill(0.0);
    setWindowTitle(programCaption());
    ResetTable1Click();
    show();
    // Showing it the first time loads the table file LastTableName, if there is one.
    tableWindow_->show();
    // Placed once shown: a window not yet shown is placed by its client area, which the window
    // manager's frame then pushes down by the title bar.
    if (firstPlacing) placeWindowsAtFirstStart();
    // The defaults and the last table are nobody's work of this run: nothing to save yet,
    // nothing to undo.
    table_.history().clear();
    if (restoring) {
        const QString restoredFile = restoring->fileName;
        recovery_->restore(std::move(*restoring));
        if (!restoredFile.isEmpty()) tableWindow_->setLastTableName(restoredFile);
        tableWindow_->ShowMeasuredStatus(MeasuredStatusText(runRecord_));
    }
    if (!options_.tableFile.isEmpty()) tableWindow_->openTable(options_.tableFile);
    TimerRefresh.start();
}

std::optional<RecoveredTable> TForm12::askToRestore() {
    TableRecovery::LeftBehind found = recovery_->leftBehind();
    if (!found.warning.isEmpty()) notifier_.showWarning(found.warning);
    if (!found.table) return std::nullopt;
    const QString text = QStringLiteral("Wheelsight was not closed normally. Restore the unsaved table (%1 tonewheels "
                                        "measured, last change %2)?")
                             .arg(found.table->run.measuredCount())
                             .arg(QLocale().toString(found.table->lastChange.toLocalTime(), QLocale::ShortFormat));
    if (restoreQuestion_->ask(text) == RestoreQuestion::Answer::Restore) return std::move(found.table);
    recovery_->discardLeftBehind();
    return std::nullopt;
}

QPoint TForm12::tableWindowPlaceBeside() const {
    return PlaceBeside(framedWindow(*this), framedWindow(*tableWindow_).size(), screen()->availableGeometry(), instrumentAreas());
}

QList<QRect> TForm12::instrumentAreas() const {
    QList<QRect> instruments;
    for (const QWidget* instrument :
         std::initializer_list<const QWidget*>{Ab120Meter1, LED_Valid, PanelFrequ, PanelTGnum, PanelTGlevel,
                                               PanelStripNumber, AbRockerSwitchStop, SliderLevel, SliderFineCal,
                                               DrawingBox, AbRockerSwitchEdit, SliderScale, PaintBoxScope,
                                               AbHMeterDeviation, PaintBoxFFT, LogFFTswitch})
        instruments.append(QRect(instrument->mapToGlobal(QPoint(0, 0)), instrument->size()));
    return instruments;
}

void TForm12::placeWindowsAtFirstStart() {
    const QRect mainFrame = framedWindow(*this);
    const QSize mainBorders = mainFrame.size() - size();
    const QSize tableFrame = framedWindow(*tableWindow_).size();
    const QSize tableBorders = tableFrame - tableWindow_->size();
    const FirstPlaces places = ArrangeFirstStart(screen()->availableGeometry(), mainFrame, minimumWidth() + mainBorders.width(),
                                                 tableFrame, tableWindow_->minimumWidth() + tableBorders.width(), instrumentAreas());
    if (places.main != mainFrame) {
        resize(places.main.size() - mainBorders);
        move(places.main.topLeft());
    }
    tableWindow_->resize(places.table.size() - tableBorders);
    tableWindow_->move(places.table.topLeft());
}

void TForm12::fillInputDeviceMenu(const std::vector<InputDeviceItem>& items) {
    QString usedKeys;
    for (const InputDeviceItem& device : items) {
        QAction* item = SelectInputDevice1->addAction(WithMnemonic(device.caption, usedKeys));
        item->setObjectName(device.name);
        item->setData(device.tag);
        item->setCheckable(true);
        item->setChecked(device.checked);
        inputDevices_->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { ActionAudioInputsChange(item); });
    }
    // An empty menu would not open at all, and say nothing of why.
    if (items.empty()) SelectInputDevice1->addAction(QStringLiteral("(no recording device)"))->setEnabled(false);
    showDeviceRates();
}

void TForm12::showDeviceRates() {
    AudioDeviceInfo info;
    for (QAction* item : inputDevices_->actions())
        if (audio_->recordDeviceInfo(item->data().toInt(), info) && info.sampleRate != 0) item->setStatusTip(DeviceRateHint(info.sampleRate));
}

void TForm12::FormDestroy() {
    // No tick may run once the audio is released.
    TimerRefresh.stop();
    writeSettings();
    capture_->FreeLibrary();
}

void TForm12::writeSettings() {
    settings_.MainFormTop = y();
    settings_.MainFormLeft = x();
    settings_.MainFormHeight = frameGeometry().height();
    settings_.InputCal = SliderLevel->value();
    settings_.InputFine = SliderFineCal->value();
    settings_.LastTableUsed = tableWindow_->lastTableName();
    settings_.AudioInputIdx = capture_->AudioInputIdx;
    settings_.AudioInputName = capture_->AudioInputName;
    {
        QSettings store{QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication)};
        if (!writeMainWindowSettings(store, settings_))
            notifier_.showWarning(QStringLiteral("The settings could not be saved to %1.")
                                      .arg(QDir::toNativeSeparators(store.fileName())));
    }
}

void TForm12::closeEvent(QCloseEvent* event) {
    if (!shutDown_) {
        if (askBeforeClosing_ && !tableWindow_->confirmDiscard(QStringLiteral("closing Wheelsight"))) {
            event->ignore();
            return;
        }
        // Saved or discarded when asked; kept for the next start when nobody was asked.
        if (askBeforeClosing_)
            recovery_->removeFile();
        else
            recovery_->writeNow();
        shutDown_ = true;
        FormDestroy();
        // Closing this window ends the program: the table window, an ordinary window of its
        // own, would otherwise keep it running.
        tableWindow_->hide();
    }
    event->accept();
}

void TForm12::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const MainWindowLayout l = LayOutMainWindow(centralWidget()->size(), designedViewsArea_);
    AbPanel1->setGeometry(l.AbPanel1);
    DrawingBox->setGeometry(l.DrawingBox);
    for (QLabel* label : legend_) label->move(l.legendLeft, label->y());
    AbRockerSwitchEdit->setGeometry(l.AbRockerSwitchEdit);
    SliderScale->setGeometry(l.SliderScale);
    AbPanel2->setGeometry(l.AbPanel2);
    PaintBoxScope->setGeometry(l.PaintBoxScope);
    AbHMeterDeviation->setGeometry(l.AbHMeterDeviation);
    AbPanel3->setGeometry(l.AbPanel3);
    PaintBoxFFT->setGeometry(l.PaintBoxFFT);
    LogFFTswitch->setGeometry(l.LogFFTswitch);
    // Before start-up made them there is nothing to make again. The graph is drawn at once; the
    // scope and the spectrum show their next tick, blank until then.
    if (graphBitmap_.isNull()) return;
    if (graphBitmap_.size() != DrawingBox->size()) {
        graphBitmap_ = makeViewBitmap(DrawingBox->width(), DrawingBox->height());
        screenGraph_.Draw(state_.SelectedTonewheel, table_);
    }
    if (scopeBitmap_.size() != PaintBoxScope->size()) scopeBitmap_ = makeViewBitmap(PaintBoxScope->width(), PaintBoxScope->height());
    if (spectrumBitmap_.size() != PaintBoxFFT->size()) spectrumBitmap_ = makeViewBitmap(PaintBoxFFT->width(), PaintBoxFFT->height());
}

void TForm12::switchEditOff() { AbRockerSwitchEdit->setChecked(false); }

void TForm12::TimerRefreshTimer() {
    const Controls controls{static_cast<float>(SliderFineCal->value()), SliderScale->value(),
                            LogFFTswitch->isChecked(), SliderLevel->value()};
    const Readouts& readouts = cycle_.TimerRefreshTimer(controls);
    showReadouts(readouts);
    // A steady stretch that ended is analysed after the tick, outside its 60 ms.
    if (runRecord_.hasFinishedStretch()) QTimer::singleShot(0, this, [this] { runRecord_.analyseFinished(); });
    // Only a valid tick can add a tonewheel to the run.
    if (readouts.Valid) tableWindow_->ShowMeasuredStatus(MeasuredStatusText(runRecord_));
}

QString TForm12::conditionsLine() const {
    return FormatConditionsLine({tableWindow_->lastTableName(), SliderLevel->value(), SliderFineCal->value(), SliderScale->value()});
}

void TForm12::restartRunRecord() {
    runRecord_.clear();
    tableWindow_->ShowMeasuredStatus(MeasuredStatusText(runRecord_));
}

void TForm12::showReadouts(const Readouts& readouts) {
    LED_Valid->setColours(readouts.LedColour.toQColor(), readouts.LedTextColour.toQColor());
    LabelFrequ->setText(readouts.LabelFrequ);
    // Only a valid measurement replaces what a click in the graph selected.
    if (readouts.Valid) {
        LabelTGnum->setText(readouts.LabelTGnum);
        LabelTGlevel->setText(readouts.LabelTGlevel);
    }
    LabelStripNumber->setText(readouts.LabelStripNumber);
    AbHMeterDeviation->setValue(static_cast<float>(readouts.DeviationCents));
    Ab120Meter1->setValue(static_cast<float>(readouts.MeterLevel));
    PaintBoxScope->update();
    PaintBoxFFT->update();
}

void TForm12::SliderScaleChange() { state_.RescalePending = true; }

void TForm12::SliderLevelChange() { capture_->SliderLevelChange(); }

void TForm12::AbRockerSwitchStopClick() {
    capture_->AbRockerSwitchStopClick();
    showDeviceRates();
}

void TForm12::ActionAudioInputsChange(const QAction* item) {
    // The caption as the menu shows it, which is the device's name.
    capture_->ActionAudioInputsChange(item->data().toInt(), WithoutMnemonics(item->text()));
    showDeviceRates();
    // Kept at once: a crash must not forget the chosen device.
    writeSettings();
}

void TForm12::LogFFTswitch_Click() { LogFFTswitch->setCaption(LogFFTswitchText(LogFFTswitch->isChecked())); }

namespace {

PointerButtons pointerButtons(Qt::MouseButtons held) {
    return PointerButtons{held.testFlag(Qt::LeftButton), held.testFlag(Qt::RightButton)};
}

}  // namespace

void TForm12::DrawingBoxMouseDown(Qt::MouseButton, Qt::MouseButtons Shift, QPoint position) {
    showGraphSelection(editing_.DrawingBoxMouseDown(pointerButtons(Shift), position.x(), position.y(),
                                                    AbRockerSwitchEdit->isChecked(), SliderScale->value()));
    showGraphHover(position);
}

void TForm12::DrawingBoxMouseMove(Qt::MouseButtons Shift, QPoint position) {
    showGraphSelection(editing_.DrawingBoxMouseMove(pointerButtons(Shift), position.x(), position.y(),
                                                    AbRockerSwitchEdit->isChecked(), SliderScale->value()));
    showGraphHover(position);
}

void TForm12::DrawingBoxMouseUp(Qt::MouseButton, Qt::MouseButtons Shift, QPoint) {
    editing_.DrawingBoxMouseUp(pointerButtons(Shift));
}

void TForm12::showGraphSelection(const std::optional<GraphPointerReadouts>& selection) {
    if (!selection) return;
    DrawingBox->update();
    LabelTGnum->setText(selection->LabelTGnum);
    LabelTGlevel->setText(selection->LabelTGlevel);
}

void TForm12::showGraphHover(QPoint position) {
    const int tonewheel = DrawingBox->rect().contains(position) ? TonewheelUnderPointer(geometry_, position.x()) : 0;
    if (tonewheel == 0)
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(GraphHoverText(table_, tonewheel));
}

void TForm12::PrintGraph1Click() {
    ws::PrintGraph1Click(this, table_, geometry_, graphBitmap_.size(), conditionsLine(), TimerRefresh, notifier_, state_);
}

void TForm12::CopytoReference1Click() {
    switchEditOff();
    table_.copyLevelsToReference();
}

// The table commands switch EDIT off after the table window's command, which may be cancelled
// at the question about unsaved changes and then changes nothing.
void TForm12::ActionClearLevelsClick() {
    if (tableWindow_->ClearLevels1Click()) switchEditOff();
}

void TForm12::ResetTable1Click() {
    if (!tableWindow_->ResetTable1Click()) return;
    switchEditOff();
    state_.RescalePending = true;
}

void TForm12::ImportLevelsTextClick(const QAction* item) {
    if (tableWindow_->ImportColumnText1Click(item->data().toInt())) switchEditOff();
}

void TForm12::ExportScaledLevelsText1Click() {
    switchEditOff();
    tableWindow_->ExportScaledLevelsText1Click();
}

void TForm12::ShowLevlelstable1Click() {
    tableWindow_->show();
    tableWindow_->raise();
    // The keys go where the user asked to look: typing goes into the grid at once.
    tableWindow_->activateWindow();
}

void TForm12::CloseAnalyzer1Click() { close(); }

void TForm12::closeWithoutAsking() {
    askBeforeClosing_ = false;
    close();
}

void TForm12::saveForSessionEnd() {
    if (recovery_) recovery_->writeNow();
    if (tableWindow_) writeSettings();
}

void TForm12::About1Click() { aboutBox_->show(); }

}  // namespace ws
