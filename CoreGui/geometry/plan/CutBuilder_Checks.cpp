// The checks of the cut planner before and after planning.
#include "CutBuilder.h"

#include "ClipShapesToSpan.h"
#include "CutBuilderShared.h"
#include "CutLayer.h"
#include "CutPlanDevice.h"
#include "CutPlanQuestions.h"
#include "DitherEngine.h"
#include "PathShape.h"
#include "ProgressReporter.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// A setting without a layer is reported as layer 0.
int layerIndexOf(const CutSetting *s)
{
    return s->layer ? s->layer->index : 0;
}

// One enabled laser with equal limits is enough: laser 1 at 20/20 and laser 2 at 10/50 counts as
// flat. A disabled laser is ignored, so with both off the result is false.
bool powerFlat(const SubLayer &s)
{
    return (s.enableLaser1 && s.minPower == s.maxPower)
        || (s.enableLaser2 && s.minPower2 == s.maxPower2);
}

bool powerZero(const SubLayer &s)
{
    return (s.enableLaser1 && s.minPower == 0.0f) || (s.enableLaser2 && s.minPower2 == 0.0f);
}

// Lists a setting once however many shapes use it, in the order first met.
void appendOnce(QVector<CutSetting *> &list, CutSetting *s)
{
    if (!list.contains(s))
        list.append(s);
}

// The builder's own answerer, else the program's.
CutPlanQuestions *askerOf(CutPlanQuestions *own)
{
    return own ? own : CutPlanQuestions::Current();
}

} // namespace

// Prunes output, counts the open shapes set to fill and asks the user about them. True means
// planning may go on; it returns true without a question when the count is 0.
bool CutBuilder::checkOpenFills()
{
    int count = 0;
    QVector<Shape *> inputs;
    // Runs backwards so that removeAt() does not shift entries still to be visited.
    for (int i = output.size() - 1; i >= 0; --i) {
        Shape *shape = output.at(i);
        if (!shape) {
            output.removeAt(i);
            continue;
        }
        if (!shape->cutSetting) {
            // The map entry goes before the shape is deleted, so sourceOf keeps no dangling key.
            sourceOf.remove(shape);
            delete shape;
            output.removeAt(i);
            continue;
        }
        if (shape->type() != Shape::Kind_Path || !shape->cutSetting->hasFill())
            continue;
        if (static_cast<PathShape *>(shape)->isClosedLoop())
            continue;
        ++count;
        // One source can yield several flattened shapes. Three open pieces of one source give a
        // count of 3 but a single entry in inputs.
        if (Shape *source = sourceOf.value(shape)) {
            if (!inputs.contains(source))
                inputs.append(source);
        }
    }
    if (count == 0)
        return true;

    const QString title = tr("Open shapes skipped", "shapes that were unconnected / left open will be skipped");
    const QString text = tr("%1 shape(s) were set to fill, but weren't closed.\nThese have been "
                            "removed as they cause problems.\n\nContinue?")
                             .arg(count);
    CutPlanQuestions *asker = askerOf(questions);
    // With nobody to ask, the answer is Cancel, so the plan stops instead of going on unconfirmed.
    const CutPlanQuestions::OpenShapesAnswer answer =
        asker ? asker->askOpenShapes(title, text) : CutPlanQuestions::Cancel;
    if (answer == CutPlanQuestions::Continue)
        return true;
    if (answer == CutPlanQuestions::ShowMe) {
        // Sources inside a group are also listed separately, so showShapes() receives them both
        // here and in selected.
        QVector<Shape *> grouped;
        for (Shape *s : inputs) {
            if (s->parent)
                grouped.append(s);
        }
        // Copies made for the plan (array instances, masks) are not in the document.
        QVector<Shape *> selected;
        for (Shape *s : inputs) {
            if (!extras.contains(s))
                selected.append(s);
        }
        // Applies the same filter to grouped, so neither list passes on a copy from extras.
        grouped.erase(std::remove_if(grouped.begin(), grouped.end(),
                                     [this](Shape *s) { return extras.contains(s); }),
                      grouped.end());
        if (asker)
            asker->showShapes(grouped, selected);
        // Cancel and ShowMe both return false; this flag is what tells them apart afterwards.
        showRequested = true;
    }
    return false;
}

// Notes the settings of greyscale pictures with flat power while the bitmaps are still in output.
// checkLayers() starts its own list from this one, so they are reported even if no bitmap is left
// by then. Clearing first keeps results of an earlier build out.
void CutBuilder::checkPictures()
{
    flatGreyPictures.clear();
    for (Shape *shape : output) {
        if (!shape || !shape->cutSetting || shape->type() != Shape::Kind_Bitmap)
            continue;
        CutSetting *s = shape->cutSetting;
        if (s->ditherMode == DitherEngine::Mode_Grayscale && powerFlat(s->mainSubLayer()))
            appendOnce(flatGreyPictures, s);
    }
}

// Gathers all warnings about the finished plan into one question. It starts from the messages
// already collected, so those alone are enough to make it ask.
bool CutBuilder::checkLayers(ProgressReporter *progress)
{
    QStringList lines = messages;
    for (CutSetting *s : planSettings) {
        if (!s)
            continue;
        const SubLayer main = s->mainSubLayer();
        // A lead shorter than 0.01 counts as zero length; settings without a line are not tested.
        if (s->hasLine() && (main.leadIn || main.leadOut) && main.leadLength < 0.01f) {
            lines << tr("Layer %0 (%1) has Lead In/Out enabled, but with zero length")
                         .arg(layerIndexOf(s))
                         .arg(s->name);
        }
    }

    QVector<CutSetting *> flatScaled;
    QVector<CutSetting *> flatGrey = flatGreyPictures;
    QVector<CutSetting *> zeroMin;
    QVector<CutSetting *> unfiredDots;
    // Without a device both flags are false: the minimum power tests on paths and the dot test are
    // skipped, while the lead and greyscale tests still run.
    const bool minPower = device && device->SupportsMinPower();
    const bool dotsLost = device && !device->FiresImageDots();
    for (Shape *shape : output) {
        if (!shape || !shape->cutSetting)
            continue;
        CutSetting *s = shape->cutSetting;
        const SubLayer main = s->mainSubLayer();
        if (dotsLost && s->isImage() && s->ditherMode == DitherEngine::Mode_DotMode)
            appendOnce(unfiredDots, s);
        if (shape->type() == Shape::Kind_Bitmap) {
            if (s->ditherMode == DitherEngine::Mode_Grayscale && powerFlat(main))
                appendOnce(flatGrey, s);
            // Pictures stop here, so the vertex and zero power tests apply to other kinds only.
            continue;
        }
        if (!minPower)
            continue;
        PathShape *path = shape->toPath();
        if (!path || path->verts.isEmpty())
            continue;
        if (powerFlat(main)) {
            for (const PathVertex &v : path->verts) {
                // A cp1.x other than 1 counts as an applied power scale. One such vertex settles
                // it for the setting, so the scan ends.
                if (v.cp1.x != 1.0f) {
                    appendOnce(flatScaled, s);
                    break;
                }
            }
        }
        if (powerZero(main))
            appendOnce(zeroMin, s);
    }

    if (!flatScaled.isEmpty() || !flatGrey.isEmpty()) {
        lines << tr("Shapes on the following layers have power scale applied,\nbut Min Power is "
                    "set equal to Max Power:");
        for (const QVector<CutSetting *> *list : {&flatScaled, &flatGrey}) {
            for (CutSetting *s : *list)
                lines << tr("  %0 : %1").arg(layerIndexOf(s)).arg(s->name);
        }
    }
    if (!zeroMin.isEmpty()) {
        lines << tr("The following layer(s) have Power Min set to 0,\nwhich could cause the "
                    "laser tube not to fire:");
        for (CutSetting *s : zeroMin) {
            // subLayerIndex counts from 0 and the text from 1: index 1 prints as sub-layer 2, and
            // index 0 gets no suffix.
            if (s->subLayerIndex < 1)
                lines << tr("  %0 : %1").arg(layerIndexOf(s)).arg(s->name);
            else
                lines << tr("  %0 : %1  (sub-layer %2)")
                             .arg(layerIndexOf(s))
                             .arg(s->name)
                             .arg(s->subLayerIndex + 1);
        }
    }
    // The points of Dot Mode are moves to a laser that cannot fire them: the job burns nothing.
    if (!unfiredDots.isEmpty()) {
        lines << tr("The following layer(s) use the image mode Dot Mode, which this laser "
                    "cannot fire:\nnothing on them will burn.");
        for (CutSetting *s : unfiredDots)
            lines << tr("  %0 : %1").arg(layerIndexOf(s)).arg(s->name);
    }
    // Stored before the question, so the lines remain in messages whatever the user answers.
    messages = lines;
    if (lines.isEmpty())
        return true;

    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += tr("Do you wish to continue?");
    return askToGoOn(progress, tr("Troubleshooting"), text);
}

bool CutBuilder::askToGoOn(ProgressReporter *progress, const QString &title, const QString &text)
{
    // The question stands alone: the progress dialog steps back while it is asked and comes
    // back where it was when the user goes on.
    if (progress)
        progress->hide();
    CutPlanQuestions *asker = askerOf(questions);
    // Without an asker the result is false, so a warning nobody can confirm stops the build. After
    // a refusal the progress dialog stays hidden.
    const bool goOn = asker && asker->askToContinue(title, text);
    if (goOn && progress)
        progress->show();
    return goOn;
}

// Measures output as it stands, so after a completed build this is the extent of the finished
// plan.
Rect2 CutBuilder::bounds()
{
    return Shape::unionOfBounds(output);
}

// Works on copies: output keeps its shapes, and result is appended to without being cleared.
void CutBuilder::clipOutputToSpan(float from, float to, bool alongX, QVector<Shape *> &result)
{
    clipShapesToSpan(output, from, to, alongX, result);
}
