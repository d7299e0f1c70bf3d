#pragma once

#include "Point2.h"
#include "Rect2.h"
#include "Transform2.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

class ArrayShape;
class CutBuilder;
class DeviceProfile;
class Prefs;
class ProjectDocument;
class Protocol;
class Shape;
class VariableTextSettings;
class ShapeList;
class QWidget;
struct JobParameters;

// The job road of the main window: the shapes to output, the job rectangle and the bounds
// checks, the cut plan, the protocol's job bytes and, by mode, the run, the upload, the machine
// file or the preview. It reads the laser panel only as the values given at the click and asks
// the user through the program's message and file dialog seams.
class JobRoad
{
public:
    enum Mode { Mode_Plan = 0, Mode_Start = 1, Mode_Send = 2, Mode_Save = 3, Mode_Preview = 4 };
    enum StartFrom { CurrentPosition = 0, UserOrigin = 1, AbsoluteCoords = 2, ControllerSetting = 3 };

    // The laser panel as it was when the user clicked.
    struct Panel
    {
        bool cutSelected = false;        // "Cut Selected Graphics"
        bool useSelectionOrigin = false; // "Use Selection Origin"
        int startFrom = AbsoluteCoords;
        float materialHeightMm = 0.0f;
        float supportHeightMm = 0.0f;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        QString serialPortText;          // the port box's text, "(Choose)" before a choice
    };

    // What a preview dialog answered: a request to output with its own start values.
    struct PreviewAnswer
    {
        bool requested = false;
        int mode = 0;
        int start[3] = {0, 0, 0};
    };

    // The window's side of the road.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void setOutputInProgress(bool on) = 0;
        virtual void uncheckCutSelected() = 0;
        // Before and after one run: the canvas tool's edit, the auto-save timer, variable text.
        virtual void beginOutput() {}
        virtual void endOutput() {}
        // parent: the dialog the preview opens over; none for the main window.
        virtual PreviewAnswer showPreview(CutBuilder &plan, Point2 origin, QWidget *parent) = 0;
        // A galvo rotary job runs in its own dialog; true when it ran to its end.
        virtual bool runGalvoRotary(CutBuilder &plan, const QVector<Shape *> &shapes) = 0;
        virtual void releaseFire() {}
        // Draws the area a cylinder correction can reach, after the user asked to see it.
        virtual void showValidCorrectionArea(const Rect2 &area) { (void)area; }
        virtual void applyRotaryState() {}
        // Advances variable text after a job; false when the project has none.
        virtual bool advanceVariableText() { return false; }
        virtual void writeProgress(int value, int maximum, const QString &label)
        {
            (void)value, (void)maximum, (void)label;
        }
        // A job, a frame or a Stop is handed to the machine now: nothing asked for before it
        // (a Position Laser target waiting for the move before) goes after it. what names the
        // command for the user ("a job").
        virtual void workHandedOver(const QString &what) { Q_UNUSED(what) }
    };

    struct Context
    {
        std::function<ProjectDocument *()> document;
        std::function<ShapeList *()> selection;
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
        Prefs *prefs = nullptr;
        Host *host = nullptr;
        QWidget *parent = nullptr;
        const Transform2 *outputTransform = nullptr;
        std::function<QDateTime()> now;
        QString jobLogPath;
        // The machine file write, replaceable so a test can fail it; default MachineFiles::saveJob.
        std::function<bool(const QByteArray &bytes, Protocol &, DeviceProfile &, const QString &projectPath)> saveJob;
        // Reads a Kivlaser head's focus offset, mm; replaceable for tests, default the protocol's own.
        std::function<bool(Protocol *, float &offset)> readFocusOffset;
    };

    explicit JobRoad(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    // The Start button: its checks, then runJob with Start; true when the machine took the job.
    bool startJobChecked(const Panel &panel);
    // Every mode's entry; a planner given receives the plan. True when the mode succeeded.
    bool runJob(int mode, const Panel &panel, CutBuilder *planner = nullptr);
    // The preview opens over previewParent (a dialog with its own shapes), else over the window.
    bool generateAndOutput(QVector<Shape *> &shapes, const Rect2 &jobBounds, int mode, const Panel &panel,
                           CutBuilder *planner, QWidget *previewParent = nullptr);

    bool collectOutputShapes(QVector<Shape *> &out, const Panel &panel);
    bool computeOutputBounds(Rect2 &out, bool allShapes, bool discardOutside, bool &anyOutside,
                             const Panel &panel);
    // The cylinder correction against the design: 0 nothing to check or it fits, 1 it does not
    // (without asking), else the user's answer: 2 continue, 3 stop, 4 show validArea.
    int checkCylinderCorrection(const QVector<Shape *> &shapes, Rect2 &validArea, bool ask, bool force);
    // Pictures whose layer burns almost nothing of them; false when the user stops there.
    bool confirmLittleToBurn(const QVector<Shape *> &shapes);
    // The work area, its rotary axis made unbounded while the device reports rotary on.
    Rect2 workArea();
    // Removes shapes outside the work area and splits groups across it; false when the job stops.
    bool discardOutOfBounds(QVector<Shape *> &shapes);
    // The built plan against the machine; false when the user stops. jobOrigin is the origin
    // the job is built around.
    bool planBoundsCheck(CutBuilder &plan, const Panel &panel, Point2 jobOrigin, bool discardOutside);
    // The user origin or current position a relative job is placed at; false when unreadable.
    static bool readJobAnchor(Protocol *p, int startFrom, Point2 &anchor);
    void jobParameters(JobParameters &out, const Panel &panel, Point2 origin, float zStart, const Rect2 &jobBounds);
    // False when the user stops at a question; zStart receives the Z start, mm.
    bool startHeight(const Panel &panel, float &zStart);
    void setOptions(CutBuilder &plan, int mode);
    bool writeJobLog(const QString &sentFile);
    // After a job: whether the design has variable content on an output layer; the variable
    // text steps on, and the design follows it, when it has and auto-advance is on.
    static bool advanceVariableText(ProjectDocument *document, VariableTextSettings &variables);
    // After a galvo job: the auto-rotating fills of the design's output layers turn by their
    // passes times their angle per pass; true when any layer changed.
    static bool advanceLayerIncrements(ProjectDocument *document);
    // Whether an output layer of the design turns its fill from run to run, so that a plan kept
    // for the next run would mark the old angle.
    static bool anyLayerHasRunStep(ProjectDocument *document);

    // What the last plan was built around: its origin, job rectangle and Z start (mm).
    Point2 lastOrigin;
    Rect2 lastJobBounds;
    float lastZStart = 0.0f;
    int customStart[3] = {0, 0, 0};
    bool hasCustomStart = false;
    // Whether a job line goes out for Start and Send; the Start and Send modes read it.
    bool outputInProgress() const { return m_inProgress; }

private:
    void setInProgress(bool on);
    void clearSelectedOnlyArrays();
    bool finishMode(int mode, const QByteArray &bytes, const QVector<Shape *> &shapes, const Rect2 &jobBounds,
                    const Panel &panel, CutBuilder &plan, Point2 origin);
    // The project's target name and path go to the protocol before a transfer, and the name the
    // transfer settled on comes back into the project after it.
    static void handOverTarget(Protocol &p, const ProjectDocument *doc);
    static void takeBackTarget(const Protocol &p, ProjectDocument *doc);

    Context m_ctx;
    bool m_inProgress = false;
    // Arrays that collectOutputShapes limited to their selected sources for this job.
    QVector<ArrayShape *> m_selectedOnlyArrays;
};
