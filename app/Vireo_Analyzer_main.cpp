// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Vireo_Analyzer_main.h"

#include <QAction>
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
#include "app/CalibrationDialog.h"
#include "app/InputDeviceMenu.h"
#include "app/MainWindowLayout.h"
#include "app/MessageBoxNotifier.h"
#include "app/ProgramFont.h"
#include "app/ProgramVersion.h"
#include "app/StatusHints.h"
#include "app/WidgetCaptureControls.h"
#include "app/WindowArrangement.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/ReadoutLabel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/DesignPalette.h"
#include "common/MenuMnemonics.h"
#include "common/QPainterCanvas.h"
#include "common/WindowPlacement.h"
#include "graph/GraphHover.h"
#include "app/QtGraphPrinting.h"
#include "graph/ScreenGraph.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/DeviceCalls.h"
#include "report/ReportFiles.h"
#include "app/tablewindow/QtEditMenu.h"
#include "app/dialogs/QtQuestions.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"
#include "common/Rgb.h"

namespace ws {
namespace {

constexpr int kClientWidth = 1106;
constexpr int kClientHeight = 661;
constexpr QPoint kDesignedPlace{50, 50};
constexpr int kTickIntervalMs = 60;
constexpr std::chrono::milliseconds kStartDeviceListWait{300};

// A label centred in a lowered panel: the readouts of the VALID column. caption: what the
// reading is, as the label beside the panel says.
ReadoutLabel* readoutLabel(BevelPanel* panel, const QString& caption, const QString& text, const QColor& colour) {
    auto* label = new ReadoutLabel(caption, text, panel);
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

// The VALID lamp's light in words.
QString validLampReading(bool valid) { return valid ? QStringLiteral("valid") : QStringLiteral("not valid"); }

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
      shownNotifier_(services.notifier == nullptr ? *ownNotifier_ : *services.notifier),
      restoreQuestion_(services.restoreQuestion ? std::move(services.restoreQuestion)
                                                : std::make_unique<QtRestoreQuestion>(this)),
      audio_(std::move(services.audio)) {
    setObjectName(QStringLiteral("Form12"));
    setPalette(designPalette());
    setWindowTitle(QStringLiteral("Tevo Wheelsight"));
    setFont(programFont());
    buildControls();
    TimerRefresh.setInterval(kTickIntervalMs);
    connect(&TimerRefresh, &QTimer::timeout, this, &TForm12::TimerRefreshTimer);

    // The recording library is there from the start of the process, as a loaded library is.
    // A sound server that hangs does not hold the window back: its devices appear when it answers.
    if (!audio_)
        audio_ = createRecordingEngine(AudioDeviceOptions{options_.demo, options_.replayFiles, kStartDeviceListWait},
                                       shownNotifier_);
    stopSwitch_ = std::make_unique<RockerStopSwitch>(*AbRockerSwitchStop);
    refreshTimer_ = std::make_unique<QtRefreshTimer>(TimerRefresh);
    gainSlider_ = std::make_unique<SliderGain>(*SliderLevel);
    session_ = std::make_unique<MeasuringSession>(*audio_, CaptureControlSet{*stopSwitch_, *refreshTimer_, *gainSlider_},
                                                  shownNotifier_);
    session_->document().useDialogs(std::move(services.tableDialogs));
    buildMenu();
    // The designed client area, or more where the status bar takes more than the design left it:
    // the controls and views keep their designed sizes in it. The views give up room down to the
    // smallest window, which cuts nothing off.
    const int statusHeight = StatusBar->sizeHint().height();
    designedViewsArea_ = QSize(kClientWidth, std::max(kDesignedViewsArea.height(), kClientHeight - statusHeight));
    resize(kClientWidth, designedViewsArea_.height() + statusHeight + menuBar()->sizeHint().height());
    setMinimumSize(kClientWidth - kMostNarrowing, height());
    move(kDesignedPlace);
    DrawingBox->setBitmap(&session_->GraphBitmap());
    PaintBoxScope->setBitmap(&session_->ScopeBitmap());
    PaintBoxFFT->setBitmap(&session_->SpectrumBitmap());
    connect(session_.get(), &MeasuringSession::graphRedrawn, DrawingBox,
            [this](const QRegion& region) { DrawingBox->update(region); });
    connect(SliderLevel, &ValueSlider::valueChanged, this, &TForm12::SliderLevelChange);
    connect(AbRockerSwitchStop, &RockerSwitch::clicked, this, &TForm12::AbRockerSwitchStopClick);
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
    LED_Valid->setReading(validLampReading(false));
    sideLabel(AbPanel4, validPlace, QStringLiteral("Note detected"));

    const QRect frequPlace(18, 56, 79, 21);
    PanelFrequ = readoutPanel(AbPanel4, frequPlace, QStringLiteral("Estimated frequency based on FFT sprectrum"));
    LabelFrequ = readoutLabel(PanelFrequ, QStringLiteral("Frequency est."), QStringLiteral("0.0 Hz"), QColor(255, 0, 0));
    sideLabel(AbPanel4, frequPlace, LabelFrequ->caption());

    const QRect tgNumPlace(18, 96, 59, 21);
    PanelTGnum = readoutPanel(AbPanel4, tgNumPlace,
                              QStringLiteral("Tone wheel number according to Hammond B3/A100 numbering scheme"));
    LabelTGnum = readoutLabel(PanelTGnum, QStringLiteral("TG Number"), QStringLiteral("0"), QColor(0, 0, 0));
    sideLabel(AbPanel4, tgNumPlace, LabelTGnum->caption());

    const QRect tgLevelPlace(18, 124, 59, 21);
    PanelTGlevel = readoutPanel(AbPanel4, tgLevelPlace, QStringLiteral("Level entry in table"));
    LabelTGlevel = readoutLabel(PanelTGlevel, QStringLiteral("TG Recorded Level"), QStringLiteral("0 mV"), QColor(0, 128, 0));
    sideLabel(AbPanel4, tgLevelPlace, LabelTGlevel->caption());

    const QRect stripPlace(18, 153, 59, 21);
    PanelStripNumber = readoutPanel(AbPanel4, stripPlace,
                                    QStringLiteral("Solder strip number, counted up from leftmost lug (1)"));
    LabelStripNumber = readoutLabel(PanelStripNumber, QStringLiteral("Solder Strip Number"), QStringLiteral("0"), QColor(0, 0, 0));
    sideLabel(AbPanel4, stripPlace, LabelStripNumber->caption());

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
    DrawingBox = new PaintBox(AbPanel1);
    DrawingBox->setCursor(Qt::CrossCursor);
    DrawingBox->setAccessibleName(QStringLiteral("Level graph"));
    // Moves without a button show the values of the tonewheel under the pointer.
    DrawingBox->setMouseTracking(true);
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
    PaintBoxScope = new PaintBox(AbPanel2);
    PaintBoxScope->setAccessibleName(QStringLiteral("Oscilloscope"));
    StatusHints::setHint(PaintBoxScope, QStringLiteral("Oscilloscope display of input signal"));

    AbHMeterDeviation = new HorizontalMeter(client);
    AbHMeterDeviation->setTitle(QStringLiteral("Frequ"));
    AbHMeterDeviation->setUnit(QStringLiteral("cent"));
    AbHMeterDeviation->setScale(-20, 20, 10, 5, QColor(0, 176, 0));
    AbHMeterDeviation->setValueMask(QStringLiteral("##0.0"));
    StatusHints::setHint(AbHMeterDeviation,
                         QStringLiteral("Deviation of input frequency in cents (may fluctuate on low frequencies)"));

    AbPanel3 = new BevelPanel(BevelPanel::Bevel::Raised, client);
    PaintBoxFFT = new PaintBox(AbPanel3);
    PaintBoxFFT->setAccessibleName(QStringLiteral("Spectrum"));
    StatusHints::setHint(PaintBoxFFT, QStringLiteral("Spectrum Analyzer, set to linear (frequency scale) or "
                                                     "logarithmic (octave scale)  X axis"));
    LogFFTswitch = rocker(AbPanel3, designed.LogFFTswitch, LogFFTswitchText(true), QColor(0, 255, 0),
                          QColor(0, 64, 0), true,
                          QStringLiteral("Set FFT analyzer to linear (frequency) or logarithmic (octave) display"));
    connect(LogFFTswitch, &RockerSwitch::clicked, this, &TForm12::LogFFTswitch_Click);
    applyLayout(designed);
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

    const EditMenu edit = AddEditMenu(*menuBar(), session_->table());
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
    CalibrateInput1 = menuItem(actions, QStringLiteral("CalibrateInput1"), QStringLiteral("Calibrate &Input..."), QKeySequence(),
                               QStringLiteral("Calibrate the input level against a steady sine of known level"));
    connect(CalibrateInput1, &QAction::triggered, this, &TForm12::CalibrateInput1Click);
    actions->addSeparator();
    ResetTable1 = menuItem(actions, QStringLiteral("ResetTable1"), QStringLiteral("&Reset to Default"),
                           QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Reset to factory defaults (reload)"));
    connect(ResetTable1, &QAction::triggered, this, &TForm12::ResetTable1Click);

    SelectInputDevice1 = menuBar()->addMenu(QStringLiteral("&Input Device"));
    SelectInputDevice1->setObjectName(QStringLiteral("SelectInputDevice1"));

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
    MeasurementState& state = session_->state();
    state.SmoothedLevel = 0.0;
    state.SmoothedCents = 0.0;

    session_->start(SessionStart{OpenProgramSettings(), RecoveryFolder()});
    const ProgramSettings& settings = session_->settings();
    // Placed before it is first shown, where a window system places windows only then, and by its
    // frame once framed (WhenFramed below).
    const QSize frame = size() + QSize(0, kTitleBarHeight);
    move(TitleBarOnScreen(QRect(QPoint(settings.MainFormLeft, settings.MainFormTop), frame), AvailableScreenAreas()));
    show();
    SliderLevel->setValue(settings.InputCal);
    SliderFineCal->setValue(settings.InputFine);

    tableWindow_ = std::make_unique<TForm13>(session_->document(), settings.TableForm);
    // An ordinary window of its own, which this window can be raised over, and no child widget
    // of it: a child window shares this window's shortcuts, and Ctrl+P there would be claimed by
    // both windows (so that neither prints), Alt+F would open this window's menu.
    // A stored place of this window stays, and the table goes where PlaceBeside puts it, placed
    // before it is first shown: only then does the window manager put the frame where it was
    // left. Only this window at the designed place (the first start) makes room for the table on
    // a small screen, once both are shown (ArrangeAtFirstStart).
    const bool mainAtDesignedPlace = QPoint(settings.MainFormLeft, settings.MainFormTop) == kDesignedPlace;
    if (!tableWindow_->hasStoredPosition() && !mainAtDesignedPlace)
        tableWindow_->move(TablePlaceBeside(*this, *tableWindow_, instrumentAreas()));
    const bool firstPlacing = !tableWindow_->hasStoredPosition() && mainAtDesignedPlace;
    connect(tableWindow_.get(), &TForm13::statusTextChanged, StatusBar,
            [this](const QString& hint) { StatusBar->showMessage(hint); });
    connect(tableWindow_.get(), &TForm13::copyToReferenceRequested, this, &TForm12::CopytoReference1Click);
    connect(session_.get(), &MeasuringSession::measuredStatusChanged, tableWindow_.get(), &TForm13::ShowMeasuredStatus);
    tableWindow_->PrintConditions = [this] { return conditionsLine(); };
    tableWindow_->WriteReport = [this](const QString& fileName) { return session_->writeReport(fileName, conditionsLine()); };
    tableWindow_->ShowMeasuredStatus(session_->measuredStatus());

    SliderScale->setValue(0);
    state.RescalePending = true;
    connect(&session_->table(), &LevelTable::recShiftChanged, SliderScale,
            [this](double percent) { SliderScale->setValue(percent); });

    // Made again at the new size whenever the window's size changes the views' (resizeEvent),
    // and for the pixels of another screen the window is moved to.
    sizeViews();
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm12::sizeViews);

    if (!session_->capture().CheckLibraryVersion()) return;
    // Holding Ctrl while the program starts keeps the remembered device from being reselected.
    const bool ctrlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    inputDeviceMenu_ = std::make_unique<InputDeviceMenu>(*SelectInputDevice1, session_->capture(), *audio_);
    connect(inputDeviceMenu_.get(), &InputDeviceMenu::deviceChosen, this, &TForm12::ActionAudioInputsChange);
    connect(inputDeviceMenu_.get(), &InputDeviceMenu::statusText, StatusBar, [this](const QString& text) { StatusBar->showMessage(text); });
    inputDeviceMenu_->fill(session_->capture().BuildInputDeviceMenu(ctrlHeld));

    state.SelectedTonewheel = 1;
    state.HarmonicPercent.fill(0.0);
    setWindowTitle(programCaption());
    show();
    tableWindow_->show();
    session_->openStartTables(*restoreQuestion_, options_.tableFile);
    // Placed once framed: only then does a move or a resize put the frame where it is meant to be.
    WhenFramed(*this, *tableWindow_, [this, firstPlacing] {
        if (firstPlacing)
            ArrangeAtFirstStart(*this, *tableWindow_, instrumentAreas());
        else
            KeepBesideTable(*this, *tableWindow_);
    });
    TimerRefresh.start();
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

void TForm12::FormDestroy() {
    // No tick may run once the audio is released.
    TimerRefresh.stop();
    collectSettings();
    // A sound server that hangs holds up the end by no more than kExitCallLimit.
    DeviceCalls::endWaiting();
    session_->end(askBeforeClosing_);
}

void TForm12::collectSettings() {
    ProgramSettings& settings = session_->settings();
    KeepWindowPlaces(settings, {y(), x(), frameGeometry().height()},
                     tableWindow_ ? std::optional(tableWindow_->place()) : std::nullopt, WindowPositionsKnown());
    settings.InputCal = SliderLevel->value();
    settings.InputFine = SliderFineCal->value();
}

void TForm12::writeSettings() {
    collectSettings();
    session_->writeSettings();
}

void TForm12::closeEvent(QCloseEvent* event) {
    if (!shutDown_) {
        if (askBeforeClosing_ && !session_->document().confirmDiscard(QStringLiteral("closing Wheelsight"))) {
            event->ignore();
            return;
        }
        // Saved or discarded when asked; kept for the next start when nobody was asked.
        shutDown_ = true;
        FormDestroy();
        // Closing this window ends the program: the table window, an ordinary window of its
        // own, would otherwise keep it running.
        if (tableWindow_) tableWindow_->hide();
    }
    event->accept();
}

void TForm12::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) session_->endStroke();
}

void TForm12::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyLayout(LayOutMainWindow(centralWidget()->size(), designedViewsArea_));
    // Before start-up made them there is nothing to make again. The graph is drawn at once; the
    // scope and the spectrum show their next tick, blank until then.
    if (!session_ || session_->GraphBitmap().isNull()) return;
    sizeViews();
}

void TForm12::applyLayout(const MainWindowLayout& l) {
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
}

void TForm12::sizeViews() {
    session_->setViewSizes(DrawingBox->size(), PaintBoxScope->size(), PaintBoxFFT->size(), DrawingBox->devicePixelRatioF());
}

void TForm12::switchEditOff() { AbRockerSwitchEdit->setChecked(false); }

void TForm12::TimerRefreshTimer() {
    // Rec Shift is the session's; the tick fills it in.
    const Controls controls{static_cast<float>(SliderFineCal->value()), 0.0, LogFFTswitch->isChecked(),
                            SliderLevel->value()};
    session_->noteMeasuringConditions(SliderLevel->value(), SliderFineCal->value());
    showReadouts(session_->tick(controls));
    if (session_->hasWorkAfterTick()) QTimer::singleShot(0, session_.get(), &MeasuringSession::afterTick);
}

QString TForm12::conditionsLine() const { return session_->conditionsLine({SliderLevel->value(), SliderFineCal->value()}); }

void TForm12::applyCalibration(const CalibrationSliders& sliders) {
    SliderLevel->setValue(sliders.inputGain);
    SliderFineCal->setValue(sliders.fineCal);
}

void TForm12::CalibrateInput1Click() {
    CalibrationControls controls{
        [this](CalibrationBlock& block) { return session_->readRecordingBlock(block); },
        [this] { return CalibrationSliders{SliderLevel->value(), SliderFineCal->value()}; },
        [this](const CalibrationSliders& sliders) { applyCalibration(sliders); },
        [this] { return session_->recordingDeviceName(); }};
    CalibrationDialog dialog(std::move(controls), session_->notifier(), this);
    // The calibration sine is not a tonewheel: no tick measures it into the table or the run's
    // record while the dialog is open.
    const bool ticking = TimerRefresh.isActive();
    TimerRefresh.stop();
    dialog.exec();
    session_->calibrationChanged();
    if (ticking) TimerRefresh.start();
}

void TForm12::showReadouts(const Readouts& readouts) {
    LED_Valid->setColours(readouts.LedColour.toQColor(), readouts.LedTextColour.toQColor());
    LED_Valid->setReading(validLampReading(readouts.Valid));
    LabelFrequ->setReading(readouts.LabelFrequ);
    // Only a valid measurement replaces what a click in the graph selected.
    if (readouts.Valid) {
        LabelTGnum->setReading(readouts.LabelTGnum);
        LabelTGlevel->setReading(readouts.LabelTGlevel);
    }
    LabelStripNumber->setReading(readouts.LabelStripNumber);
    showSelectedInWords();
    AbHMeterDeviation->setValue(static_cast<float>(readouts.DeviationCents));
    Ab120Meter1->setValue(static_cast<float>(readouts.MeterLevel));
    PaintBoxScope->update();
    PaintBoxFFT->update();
}

void TForm12::SliderScaleChange() { session_->setRecShift(SliderScale->value()); }

void TForm12::SliderLevelChange() { session_->capture().SliderLevelChange(); }

void TForm12::AbRockerSwitchStopClick() {
    session_->capture().AbRockerSwitchStopClick();
    if (inputDeviceMenu_) inputDeviceMenu_->showDeviceHints();
}

void TForm12::ActionAudioInputsChange(const QAction* item) {
    // The caption as the menu shows it, which is the device's name.
    session_->capture().ActionAudioInputsChange(item->data().toInt(), WithoutMnemonics(item->text()));
    // Kept under the name the device is remembered by; the gain reaches the new recording.
    if (const std::optional<InputCalibration> calibration = DeviceCalibration(session_->capture().AudioInputName))
        applyCalibration(calibration->sliders);
    inputDeviceMenu_->showDeviceHints();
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
    showGraphSelection(session_->editing().DrawingBoxMouseDown(pointerButtons(Shift), position.x(), position.y(),
                                                    AbRockerSwitchEdit->isChecked(), SliderScale->value()));
    showGraphHover(position);
}

void TForm12::DrawingBoxMouseMove(Qt::MouseButtons Shift, QPoint position) {
    showGraphSelection(session_->editing().DrawingBoxMouseMove(pointerButtons(Shift), position.x(), position.y(),
                                                    AbRockerSwitchEdit->isChecked(), SliderScale->value()));
    showGraphHover(position);
}

void TForm12::DrawingBoxMouseUp(Qt::MouseButton, Qt::MouseButtons Shift, QPoint) {
    session_->editing().DrawingBoxMouseUp(pointerButtons(Shift));
}

void TForm12::showGraphSelection(const std::optional<GraphPointerReadouts>& selection) {
    if (!selection) return;
    DrawingBox->update();
    LabelTGnum->setReading(selection->LabelTGnum);
    LabelTGlevel->setReading(selection->LabelTGlevel);
    showSelectedInWords();
}

void TForm12::showSelectedInWords() {
    DrawingBox->setReadout(GraphHoverText(session_->table(), session_->state().SelectedTonewheel));
}

void TForm12::showGraphHover(QPoint position) {
    const int tonewheel = DrawingBox->rect().contains(position) ? TonewheelUnderPointer(session_->geometry(), position.x()) : 0;
    if (tonewheel == 0)
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(GraphHoverText(session_->table(), tonewheel));
}

void TForm12::PrintGraph1Click() {
    ws::PrintGraph1Click(this, session_->table(), session_->geometry(), ViewSize(session_->GraphBitmap()), conditionsLine(),
                         TimerRefresh, session_->notifier(), session_->state());
}

void TForm12::CopytoReference1Click() {
    switchEditOff();
    session_->table().copyLevelsToReference();
}

// The table commands switch EDIT off after the document's command, which may be cancelled at
// the question about unsaved changes and then changes nothing.
void TForm12::ActionClearLevelsClick() {
    if (session_->document().clearLevels()) switchEditOff();
}

void TForm12::ResetTable1Click() {
    if (session_->document().resetToDefault()) switchEditOff();
}

void TForm12::ImportLevelsTextClick(const QAction* item) {
    if (session_->document().importColumn(item->data().toInt())) switchEditOff();
}

void TForm12::ExportScaledLevelsText1Click() {
    switchEditOff();
    session_->document().exportScaledLevels();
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
    collectSettings();
    session_->keepUnsaved();
}

void TForm12::About1Click() { aboutBox_->show(); }

}  // namespace ws
