// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window "Tevo Wheelsight": the instruments, switches, sliders and menus; start-up
// (FormCreate, run by the constructor) and shutdown (FormDestroy, run when the window closes).
// Every handler gathers its inputs and hands the work to the unit that owns it.
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/StartOptions.h"
#include "app/widgets/ReadoutLabel.h"
#include "graph/GraphEditing.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/InputCalibration.h"
#include "measurement/audio/AudioLibrary.h"
#include "session/MeasuringSession.h"
#include "table/RestoreQuestion.h"
#include "table/TableDocument.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace ws {

struct MainWindowLayout;

class AboutBox;
class BevelPanel;
class QtRefreshTimer;
class RockerStopSwitch;
class SliderGain;
class HorizontalMeter;
class InputDeviceMenu;
class Notifier;
class PaintBox;
class PointerMeter;
class RockerSwitch;
class TForm13;
class ValueSlider;

// What the main window uses of the world around it. Each member left empty is made by the
// window: message boxes, the recording engine with the devices of the start options, file
// dialogs, the questions about unsaved changes, about a file that does not look like a table and
// about restoring the unsaved table of a run that did not end normally.
struct MainWindowServices {
    Notifier* notifier = nullptr;  // owned by the caller, outlives the window
    std::unique_ptr<AudioLibrary> audio;
    TableDialogs tableDialogs;  // the table document's; Qt's over the windows where left empty
    std::unique_ptr<RestoreQuestion> restoreQuestion;
};

class TForm12 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs start-up.
    explicit TForm12(const StartOptions& options, MainWindowServices services = {}, QWidget* parent = nullptr);
    ~TForm12() override;

    // The measuring session this window shows and forwards to; owned by the window.
    MeasuringSession& session() { return *session_; }
    MeasurementState& state() { return session_->state(); }
    LevelTable& table() { return session_->table(); }
    const RunRecord& runRecord() const { return session_->runRecord(); }
    // The remembered input device and the recording.
    const AudioCapture& audioCapture() const { return session_->capture(); }
    const ProgramSettings& settings() const { return session_->settings(); }
    // The table window ("Generator Levels"), created by start-up and owned by this window.
    TForm13* tableWindow() const { return tableWindow_.get(); }
    AboutBox* aboutBox() const { return aboutBox_.get(); }
    // Keeps the table's unsaved changes in the recovery file; made by start-up.
    TableRecovery* recovery() const { return session_->recovery(); }

    // Off-screen views, created at start-up with the sizes of their paint boxes and made again
    // when the window's size changes those.
    const QImage& GraphBitmap() const { return session_->GraphBitmap(); }
    const QImage& ScopeBitmap() const { return session_->ScopeBitmap(); }
    const QImage& SpectrumBitmap() const { return session_->SpectrumBitmap(); }

    // Handlers, run by their controls, menu items and the timer.
    void TimerRefreshTimer();
    void SliderScaleChange();
    void LogFFTswitch_Click();
    void SliderLevelChange();
    void AbRockerSwitchStopClick();
    // item: a device of the "Input Device" menu.
    void ActionAudioInputsChange(const QAction* item);
    void DrawingBoxMouseDown(Qt::MouseButton Button, Qt::MouseButtons Shift, QPoint position);
    void DrawingBoxMouseMove(Qt::MouseButtons Shift, QPoint position);
    void DrawingBoxMouseUp(Qt::MouseButton Button, Qt::MouseButtons Shift, QPoint position);
    void PrintGraph1Click();
    void CopytoReference1Click();
    void ActionClearLevelsClick();
    void ResetTable1Click();
    // item: "Import Reference Levels (Text)" (tag 4) or "Import Levels (Text)" (tag 5).
    void ImportLevelsTextClick(const QAction* item);
    void ExportScaledLevelsText1Click();
    void ShowLevlelstable1Click();
    void CloseAnalyzer1Click();
    void About1Click();
    // Actions > "Calibrate Input...".
    void CalibrateInput1Click();
    // Ends the program as "Close Wheelsight" does, but without asking about unsaved changes of
    // the table: a termination signal may come when nobody is there to answer. Unsaved changes
    // stay in the recovery file, which the next start offers back.
    void closeWithoutAsking();
    // The desktop session ends (logout, shutdown): keeps unsaved changes in the recovery file and
    // writes the settings, without a question.
    void saveForSessionEnd();

    // Components, named as designed; the window owns them.
    PointerMeter* Ab120Meter1 = nullptr;
    BevelPanel* AbPanel4 = nullptr;
    BevelPanel* LED_Valid = nullptr;
    BevelPanel* PanelFrequ = nullptr;
    ReadoutLabel* LabelFrequ = nullptr;
    BevelPanel* PanelTGnum = nullptr;
    ReadoutLabel* LabelTGnum = nullptr;
    BevelPanel* PanelTGlevel = nullptr;
    ReadoutLabel* LabelTGlevel = nullptr;
    BevelPanel* PanelStripNumber = nullptr;
    ReadoutLabel* LabelStripNumber = nullptr;
    RockerSwitch* AbRockerSwitchStop = nullptr;
    ValueSlider* SliderLevel = nullptr;
    ValueSlider* SliderFineCal = nullptr;
    BevelPanel* AbPanel1 = nullptr;
    PaintBox* DrawingBox = nullptr;
    RockerSwitch* AbRockerSwitchEdit = nullptr;
    ValueSlider* SliderScale = nullptr;
    BevelPanel* AbPanel2 = nullptr;
    PaintBox* PaintBoxScope = nullptr;
    HorizontalMeter* AbHMeterDeviation = nullptr;
    BevelPanel* AbPanel3 = nullptr;
    PaintBox* PaintBoxFFT = nullptr;
    RockerSwitch* LogFFTswitch = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer TimerRefresh;

    QAction* ImportReferenceLevelsText1 = nullptr;
    QAction* ImportLevelsText1 = nullptr;
    QAction* ExportScaledLevelsText1 = nullptr;
    QAction* PrintGraph1 = nullptr;
    QAction* CloseAnalyzer1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* ShowLevlelstable1 = nullptr;
    QAction* CopytoReference1 = nullptr;
    QAction* ActionClearLevels = nullptr;
    QAction* ResetTable1 = nullptr;
    QAction* CalibrateInput1 = nullptr;
    QMenu* SelectInputDevice1 = nullptr;
    QAction* About1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A window that is no longer active ends an open graph stroke: its release may go elsewhere.
    void changeEvent(QEvent* event) override;
    // Lays out the views for the new size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void FormCreate();
    void FormDestroy();
    // The window's values into the session's settings, which writes them.
    void writeSettings();
    void collectSettings();
    // Switches graph editing off, as every table command of this window does first.
    void switchEditOff();
    // Makes the views' bitmaps for the boxes' sizes and the screen's pixels, and draws the graph.
    void sizeViews();
    // Puts the views and what stands beside them where the layout has them.
    void applyLayout(const MainWindowLayout& layout);
    // Shows what a pointer event in the graph selected; the graph was redrawn.
    void showGraphSelection(const std::optional<GraphPointerReadouts>& selection);
    // Gives the graph, for assistive technology, the selected tonewheel and its values in words.
    void showSelectedInWords();
    // Shows in the status bar the values of the tonewheel whose column is under the pointer.
    void showGraphHover(QPoint position);
    // Shows a tick's indicators and copies the redrawn views to the screen.
    void showReadouts(const Readouts& readouts);
    // The instruments' places on the screen.
    QList<QRect> instrumentAreas() const;
    // The table file and the controls that shaped the numbers, as the printouts name them.
    QString conditionsLine() const;
    // Tells the run record what the coming ticks measure with: the device that records, the
    // sliders and the calibration they hold. Worked out anew only when one of them changed.
    // Sets Input Gain and Fine Calib. to a calibration's values.
    void applyCalibration(const CalibrationSliders& sliders);

    StartOptions options_;
    std::unique_ptr<Notifier> ownNotifier_;
    Notifier& shownNotifier_;
    std::unique_ptr<RestoreQuestion> restoreQuestion_;
    std::unique_ptr<AudioLibrary> audio_;
    std::unique_ptr<RockerStopSwitch> stopSwitch_;
    std::unique_ptr<QtRefreshTimer> refreshTimer_;
    std::unique_ptr<SliderGain> gainSlider_;
    std::unique_ptr<MeasuringSession> session_;
    // Destroyed before the session whose table it shows.
    std::unique_ptr<TForm13> tableWindow_;
    std::unique_ptr<InputDeviceMenu> inputDeviceMenu_;
    std::vector<QLabel*> legend_;  // the graph's legend, children of AbPanel1
    QSize designedViewsArea_;      // the client area without the bars at the designed window size
    std::unique_ptr<AboutBox> aboutBox_;
    bool shutDown_ = false;
    bool askBeforeClosing_ = true;
};

}  // namespace ws
