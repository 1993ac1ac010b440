// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One measuring session: what the program holds between start and exit, below its windows. It
// owns the measurement state, the level table with its one undo history, the run's record (part
// of that history), the table as a document (its file, the remembered tables, the save and
// discard questions), the recovery file, the settings and the off-screen views, and it wires
// capture -> capture step -> acquisition cycle once. The windows, the measuring tool, the tests
// and the benches all measure through it. User-interface thread only.
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSettings>
#include <QSize>
#include <memory>
#include <optional>

#include "common/Notifier.h"
#include "common/ProgramSettings.h"
#include "graph/GraphEditing.h"
#include "graph/GraphGeometry.h"
#include "graph/ScreenGraph.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/AudioCapture.h"
#include "measurement/CaptureControls.h"
#include "measurement/CaptureStep.h"
#include "measurement/InputCalibration.h"
#include "measurement/MeasurementState.h"
#include "measurement/RunRecord.h"
#include "measurement/audio/AudioLibrary.h"
#include "report/ReportFiles.h"
#include "session/DeferredNotifier.h"
#include "table/LevelTable.h"
#include "table/RestoreQuestion.h"
#include "table/TableDocument.h"
#include "table/TableRecovery.h"



namespace ws {

// The designed sizes of the three views, pixels.
inline constexpr QSize kDesignedScopeSize{258, 180};
inline constexpr QSize kDesignedSpectrumSize{483, 238};

// The controls the capture works with: the STOP switch, the acquisition timer and Input Gain.
// Each outlives the session.
struct CaptureControlSet {
    StopSwitch& stop;
    RefreshTimer& timer;
    GainSlider& gain;
};

// How a session starts. One given no settings store reads and writes no settings (the measuring
// tool, and a second copy of the program once it finds the recovery lock held); one given no
// recovery folder keeps no recovery file.
struct SessionStart {
    std::unique_ptr<QSettings> settings;  // the program's settings, owned by the session from then on
    QString recoveryFolder;               // where the recovery file and its lock are kept
};

class MeasuringSession : public QObject {
    Q_OBJECT
public:
    // audio, controls and notifier outlive the session. Warnings reach notifier after the tick
    // that raised them. The table starts empty, as the program's start-up finds it before it
    // resets it; resetTable() gives the default table with nothing to undo.
    MeasuringSession(AudioLibrary& audio, const CaptureControlSet& controls, Notifier& notifier,
                     QObject* parent = nullptr);
    ~MeasuringSession() override;

    MeasurementState& state() { return state_; }
    LevelTable& table() { return table_; }
    const LevelTable& table() const { return table_; }
    TableDocument& document() { return document_; }
    const RunRecord& runRecord() const { return run_; }
    // What the following valid ticks are measured with, kept in the run record per tonewheel.
    // Before a tick: the conditions its measurement is kept with in the run record, the recording
    // device, Input Gain and Fine Calib. (as the sliders hold them) and the calibration the
    // settings keep for that device while the sliders still hold it. Worked out again only when
    // one of them changed, or after calibrationChanged().
    void noteMeasuringConditions(double inputGain, double fineCal);
    void calibrationChanged() { conditionsDevice_.reset(); }
    // The line printouts and reports carry under the date (FormatConditionsLine): the last table
    // file, the sliders as the window holds them, Rec Shift, the calibration kept for the chosen
    // device while the sliders hold it, and what the rows were measured with.
    QString conditionsLine(const CalibrationSliders& sliders) const;
    AudioCapture& capture() { return capture_; }
    GraphEditing& editing() { return editing_; }
    const GraphGeometry& geometry() const { return geometry_; }
    GraphGeometry& geometry() { return geometry_; }
    // What the session's commands and ticks warn through (after the tick, ending a graph stroke
    // first); for the windows' own warnings too.
    Notifier& notifier() { return notifier_; }

    // The off-screen views. setViewSizes makes those whose size or pixel ratio changed again at
    // these sizes (in the views' own pixels) and draws the graph; an empty graph size keeps no
    // graph (the measuring tool draws none). pixelRatio is the screen's device pixels to one.
    const QImage& GraphBitmap() const { return graphBitmap_; }
    const QImage& ScopeBitmap() const { return scopeBitmap_; }
    const QImage& SpectrumBitmap() const { return spectrumBitmap_; }
    void setViewSizes(QSize graph, QSize scope, QSize spectrum, qreal pixelRatio = 1.0);

    // The start: reads the settings from start's store (kept until the end, and written whole to
    // it unless this process is a second copy of the program, which holds no recovery lock and
    // writes none, so that the first one's stay as they are), then takes the recovery lock.
    void start(SessionStart start);
    // The tables at start-up, in this order: what a run that did not end normally left behind is
    // offered through question (RestoreQuestionText); the default table; the last table, if the
    // settings name one that can be read; the restored work, if the answer was Restore; the table
    // named on the command line (namedTable; empty for none), unless it is the restored one. Then
    // nothing is left to undo. A left file that cannot be read is warned of.
    void openStartTables(RestoreQuestion& question, const QString& namedTable = QString());
    ProgramSettings& settings() { return settings_; }
    // Writes the settings; warns when they could not be written. Nothing without a store.
    void writeSettings();
    bool keepsSettings() const;

    TableRecovery* recovery() { return recovery_.get(); }
    // The program ends: asked = the user answered the unsaved-changes question (saved or
    // discarded), so the recovery file goes; otherwise it is kept for the next start.
    void end(bool asked);
    // The desktop session ends, or a termination signal came: keep what is unsaved.
    void keepUnsaved();

    // The default table, untitled, nothing to undo, tonewheel 1 selected: a start without a window.
    void resetTable();

    // Rec Shift, per cent: the Scaled column follows it.
    double recShift() const { return table_.recShift(); }
    void setRecShift(double percent);

    // One acquisition tick with controls (its RecShift is the session's): the cycle and the
    // status text; then the warnings it raised. The indicators to show.
    const Readouts& tick(const Controls& controls);
    // Whether a steady stretch that ended waits for afterTick, which analyses it: a few
    // milliseconds, for after the tick rather than inside its 60 ms.
    bool hasWorkAfterTick() const { return run_.hasFinishedStretch(); }
    void afterTick();
    // Between ticks: the tick's pending rescale and graph redraw run at once while the
    // acquisition timer is off (a failed device start, STOP): the table and graph follow every
    // change then too.
    void carryOutRequestsNow();

    // What tells a tonewheel from other tones: its window in cents is a setting.
    TonewheelRecognition& recognition() { return cycle_.recognition(); }

    // "63 of 91 measured; missing 1-4, 88-91" for the run record as the table's history has it,
    // and whether the recovery file cannot be kept.
    QString measuredStatus() const;
    // The recording's own rate, samples per second, as the source delivers it: the report knows
    // what lies beyond it.
    void setSourceRate(int rate) { run_.setSourceRate(rate); }
    // The organ's details for the report; set from outside the table window (the measuring tool)
    // as one step.
    void setReportDetails(const ReportDetails& details) { table_.setReportDetails(details); }
    // Writes the generator report of the session (the run's stretches finished first).
    FileOutcome writeReport(const QString& fileName, const QString& conditions, const ReportLimits& limits = {});

    // The recording as the calibration reads it: the newest block, false while nothing records or
    // STOP is on; and the name of the device that records (empty while none does).
    bool readRecordingBlock(std::array<std::int16_t, kSampleCount>& block);
    QString recordingDeviceName() const;

    // Ends an open graph stroke as one step (window deactivated, focus lost, a box to open).
    void endStroke();

signals:
    // The run record may have changed: the status line shows text.
    void measuredStatusChanged(const QString& text);
    // Part of GraphBitmap was redrawn; copy region to the screen.
    void graphRedrawn(const QRegion& region);

private:
    // The calibration kept for device while the sliders hold it, from the program's settings.
    QString calibrationInUse(const QString& device, const CalibrationSliders& sliders) const;
    void tableChanged(int firstColumn, int lastColumn);
    void requestIdleRefresh();
    void showStatus();
    void rememberedChanged();
    // The rate of the device that records, once a new recording has started (the tick sees it).
    void noteSourceRate();

    DeferredNotifier notifier_;
    MeasurementState state_;
    RunRecord run_;
    LevelTable table_;
    TableDocument document_;
    CaptureControlSet controls_;
    AudioLibrary& audio_;
    AudioCapture capture_;
    QImage graphBitmap_;
    QImage scopeBitmap_;
    QImage spectrumBitmap_;
    GraphGeometry geometry_;
    ScreenGraph screenGraph_;
    GraphEditing editing_;
    CaptureStep captureStep_;
    AcquisitionCycle cycle_;
    ProgramSettings settings_;
    std::unique_ptr<QSettings> settingsStore_;
    std::unique_ptr<TableRecovery> recovery_;
    bool refreshRequested_ = false;
    bool refreshing_ = false;
    bool readingSettings_ = false;
    QString shownStatus_;
    std::uint32_t notedChannel_ = 0;  // the recording whose rate the run record was told
    TonewheelConditions conditions_;            // as last worked out
    std::optional<QString> conditionsDevice_;   // the recording device they were worked out for
};

}  // namespace ws
