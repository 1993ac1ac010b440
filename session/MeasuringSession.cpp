// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/MeasuringSession.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include "common/QPainterCanvas.h"
#include "measurement/InputCalibration.h"
#include "measurement/InputCalibrationStore.h"
#include "measurement/MeasuredConditions.h"
#include "table/PrintDate.h"

namespace ws {

MeasuringSession::MeasuringSession(AudioLibrary& audio, const CaptureControlSet& controls, Notifier& notifier,
                                   QObject* parent)
    : QObject(parent),
      notifier_(notifier),
      table_(state_),
      document_(table_, notifier_),
      controls_(controls),
      audio_(audio),
      capture_(audio, state_, controls.stop, controls.timer, controls.gain, notifier_),
      screenGraph_(graphBitmap_, geometry_),
      editing_(table_, state_, screenGraph_),
      captureStep_(audio, state_, controls.stop, notifier_, scopeBitmap_),
      cycle_(state_, table_, spectrumBitmap_) {
    notifier_.beforeBox = [this] { endStroke(); };
    table_.keepRunRecord(run_);
    cycle_.CaptureAndDrawScope = [this] { captureStep_.CaptureAndDrawScope(); };
    cycle_.Record = &run_;
    cycle_.DrawGraph = [this] {
        if (!graphBitmap_.isNull()) emit graphRedrawn(screenGraph_.Draw(state_.SelectedTonewheel, table_));
    };

    connect(&table_, &LevelTable::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { tableChanged(from.column(), to.column()); });
    connect(&table_, &LevelTable::modelReset, this, [this] { tableChanged(0, kTableColumns - 1); });
    connect(&table_, &LevelTable::runRecordChanged, this, [this] {
        // The generator's pitch is that of the tonewheels this run holds.
        cycle_.recognition().forget(run_.missing());
        showStatus();
    });
    // The remembered tables and folder are kept at once, also when an undo changes them: a
    // crash must not forget them, nor the next start open a table whose opening was undone.
    connect(&document_, &TableDocument::rememberedChanged, this, &MeasuringSession::rememberedChanged);
    connect(&table_, &LevelTable::propertiesChanged, this, &MeasuringSession::rememberedChanged);
}

MeasuringSession::~MeasuringSession() = default;

namespace {

// Makes bitmap again when it has another size or pixel ratio; whether it did.
bool RemakeForSize(QImage& bitmap, QSize size, qreal pixelRatio) {
    if (!bitmap.isNull() && ViewSize(bitmap) == size && bitmap.devicePixelRatio() == pixelRatio) return false;
    bitmap = makeViewBitmap(size.width(), size.height(), pixelRatio);
    return true;
}

}  // namespace

void MeasuringSession::setViewSizes(QSize graph, QSize scope, QSize spectrum, qreal pixelRatio) {
    RemakeForSize(scopeBitmap_, scope, pixelRatio);
    RemakeForSize(spectrumBitmap_, spectrum, pixelRatio);
    // The first drawing shows nothing selected; a graph made again for a new size keeps its selection.
    const bool first = graphBitmap_.isNull();
    if (!RemakeForSize(graphBitmap_, graph, pixelRatio)) return;
    if (!graphBitmap_.isNull()) screenGraph_.Draw(first ? -1 : state_.SelectedTonewheel, table_);
}

void MeasuringSession::start(SessionStart start) {
    settingsStore_ = std::move(start.settings);
    if (settingsStore_) {
        readProgramSettings(*settingsStore_, settings_);
        capture_.AudioInputIdx = settings_.AudioInputIdx;
        capture_.AudioInputName = settings_.AudioInputName;
        // A window outside what can be set is no window the user chose.
        if (settings_.RecognitionWindow < kNarrowestRecognitionWindow || settings_.RecognitionWindow > kWidestRecognitionWindow)
            settings_.RecognitionWindow = kDefaultRecognitionWindow;
        cycle_.recognition().setWindow(settings_.RecognitionWindow);
        readingSettings_ = true;
        document_.setRemembered(settings_.LastTableUsed, settings_.RecentTables);
        document_.setLastFolder(settings_.LastFolderUsed);
        readingSettings_ = false;
    }
    if (start.recoveryFolder.isEmpty()) return;
    recovery_ = std::make_unique<TableRecovery>(table_, run_, start.recoveryFolder);
    connect(recovery_.get(), &TableRecovery::writeFailed, this, [this](const QString& text) { notifier_.showWarning(text); });
    connect(recovery_.get(), &TableRecovery::workingChanged, this, &MeasuringSession::showStatus);
}

void MeasuringSession::rememberedChanged() {
    if (!readingSettings_) writeSettings();
}

bool MeasuringSession::keepsSettings() const { return settingsStore_ && (!recovery_ || recovery_->holdsLock()); }

void MeasuringSession::writeSettings() {
    if (!keepsSettings()) return;
    settings_.AudioInputIdx = capture_.AudioInputIdx;
    settings_.AudioInputName = capture_.AudioInputName;
    settings_.LastTableUsed = document_.lastTableName();
    settings_.RecentTables = document_.recentTables();
    settings_.LastFolderUsed = document_.lastFolder();
    if (!writeProgramSettings(*settingsStore_, settings_))
        notifier_.showWarning(QStringLiteral("The settings could not be saved to %1.")
                                  .arg(QDir::toNativeSeparators(settingsStore_->fileName())));
}

namespace {

bool SameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

void MeasuringSession::openStartTables(RestoreQuestion& question, const QString& namedTable) {
    // Asked before anything else fills the table.
    std::optional<RecoveredTable> restoring;
    if (recovery_) {
        TableRecovery::LeftBehind found = recovery_->leftBehind();
        if (!found.warning.isEmpty()) notifier_.showWarning(found.warning);
        if (found.table) {
            if (question.ask(RestoreQuestionText(*found.table)) == RestoreQuestion::Answer::Restore)
                restoring = std::move(found.table);
            else
                recovery_->discardLeftBehind();
        }
    }
    resetTable();
    document_.openLastTable();
    // The defaults and the last table are nobody's work of this run: nothing to save yet,
    // nothing to undo.
    table_.history().clear();
    // A file manager names the table whose unsaved work was just restored: that work is the
    // table, and opening its file again would throw it away or ask about it for nothing.
    const bool namedIsRestored = restoring && SameFile(namedTable, restoring->fileName);
    if (restoring) {
        recovery_->restore(std::move(*restoring));
        showStatus();
    }
    if (!namedTable.isEmpty() && !namedIsRestored) document_.openTable(namedTable);
}

void MeasuringSession::end(bool asked) {
    endStroke();
    if (recovery_) {
        if (asked)
            recovery_->removeFile();
        else
            recovery_->writeNow();
    }
    writeSettings();
    capture_.FreeLibrary();
}

void MeasuringSession::keepUnsaved() {
    endStroke();
    if (recovery_) recovery_->writeNow();
    writeSettings();
}

void MeasuringSession::resetTable() {
    table_.resetToDefault();
    table_.history().clear();
    state_.SelectedTonewheel = 1;
    state_.RescalePending = true;
}

void MeasuringSession::setRecShift(double percent) {
    table_.setRecShift(percent);
    requestIdleRefresh();
}

const Readouts& MeasuringSession::tick(const Controls& controls) {
    if (state_.RecordChannel != notedChannel_) noteSourceRate();
    Controls withShift = controls;
    withShift.RecShift = table_.recShift();
    notifier_.hold();
    const Readouts& readouts = cycle_.TimerRefreshTimer(withShift);
    // Only a valid tick can add a tonewheel to the run.
    if (readouts.Valid) showStatus();
    notifier_.release();
    return readouts;
}

void MeasuringSession::afterTick() {
    if (!run_.hasFinishedStretch()) return;
    run_.analyseFinished();
    // The write the table's last change asked for may have gone before the analysis was there.
    if (recovery_) recovery_->runChanged();
}

void MeasuringSession::carryOutRequestsNow() {
    refreshRequested_ = false;
    // While ticks run they carry the requests out, once a tick as designed.
    if (controls_.timer.isEnabled()) return;
    refreshing_ = true;
    cycle_.CarryOutRequests(table_.recShift());
    refreshing_ = false;
}

void MeasuringSession::tableChanged(int firstColumn, int lastColumn) {
    if (refreshing_ || controls_.timer.isEnabled()) return;
    if (firstColumn <= ColLevel && lastColumn >= ColLevel) state_.RescalePending = true;
    state_.GraphRedrawPending = true;
    requestIdleRefresh();
}

void MeasuringSession::requestIdleRefresh() {
    if (refreshRequested_ || controls_.timer.isEnabled()) return;
    refreshRequested_ = true;
    QTimer::singleShot(0, this, &MeasuringSession::carryOutRequestsNow);
}

QString MeasuringSession::measuredStatus() const {
    const QString measured = MeasuredStatusText(run_);
    if (!recovery_ || !recovery_->failing()) return measured;
    return measured + QStringLiteral(" | Recovery off: unsaved changes cannot be kept");
}

void MeasuringSession::showStatus() {
    const QString text = measuredStatus();
    if (text == shownStatus_) return;
    shownStatus_ = text;
    emit measuredStatusChanged(text);
}

FileOutcome MeasuringSession::writeReport(const QString& fileName, const QString& conditions,
                                          const ReportLimits& limits) {
    run_.finish();
    return WriteGeneratorReport(fileName,
                                ReportSources{table_, run_, limits, conditions,
                                              graphBitmap_.isNull() ? kDesignedGraphBitmapSize : ViewSize(graphBitmap_),
                                              table_.reportDetails()});
}

void MeasuringSession::noteSourceRate() {
    notedChannel_ = state_.RecordChannel;
    AudioDeviceInfo info;
    if (state_.RecordChannel != 0 && audio_.recordDeviceInfo(capture_.AudioInputIdx, info) && info.sampleRate > 0)
        run_.setSourceRate(info.sampleRate);
}

void MeasuringSession::noteMeasuringConditions(double inputGain, double fineCal) {
    const QString device = recordingDeviceName();
    if (device != conditionsDevice_ || inputGain != conditions_.inputGain || fineCal != conditions_.fineCal) {
        AudioDeviceInfo info;
        const bool named = !device.isEmpty() && audio_.recordDeviceInfo(capture_.AudioInputIdx, info);
        conditionsDevice_ = device;
        conditions_ = {named ? info.name : device, inputGain, fineCal, calibrationInUse(device, {inputGain, fineCal})};
    }
    // Every tick: a restored run record comes without them.
    run_.setConditions(conditions_);
}

QString MeasuringSession::calibrationInUse(const QString& device, const CalibrationSliders& sliders) const {
    // Only the program's own settings keep calibrations; the measuring tool has none.
    return settingsStore_ ? CalibrationInUse(*settingsStore_, device, sliders) : QString();
}

QString MeasuringSession::conditionsLine(const CalibrationSliders& sliders) const {
    // The rows' own conditions where the run record kept them: the sliders may have moved since,
    // or another device records now.
    return FormatConditionsLine({document_.lastTableName(), sliders.inputGain, sliders.fineCal, recShift(),
                                 calibrationInUse(capture_.AudioInputName, sliders), MeasuredConditionsText(run_)});
}

bool MeasuringSession::readRecordingBlock(std::array<std::int16_t, kSampleCount>& block) {
    return state_.RecordChannel != 0 && !controls_.stop.isChecked() && audio_.channelSamples(state_.RecordChannel, block) > 0;
}

QString MeasuringSession::recordingDeviceName() const {
    return state_.RecordChannel != 0 ? capture_.AudioInputName : QString();
}

void MeasuringSession::endStroke() { editing_.endStroke(); }

}  // namespace ws
