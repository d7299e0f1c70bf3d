// Bytes as an Illustrator, EPS or PDF file, read under lowered limits with every page question
// answered 1; every imported coordinate must be finite and every primitive must name vertices
// of its path.
#include "AITranslator.h"
#include "PdfFilters.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "WorkArea.h"

#include "ImportFuzz.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Nobody is there to answer during a run, so both questions get fixed replies and the import
// cannot wait on them.
class FirstPage : public ImportQuestions
{
public:
    bool controlHeld() override { return false; }
    int askPageNumber(int) override { return 1; }
};

bool finite(const Transform2 &t)
{
    return std::isfinite(t.m11) && std::isfinite(t.m12) && std::isfinite(t.m21) && std::isfinite(t.m22)
           && std::isfinite(t.dx) && std::isfinite(t.dy);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Static because GlobalPrefs keeps pointing at it for each later input, long after this
    // function has returned.
    static Prefs prefs;
    GlobalPrefs = &prefs;
    for (int i = 0; i < 32; ++i)
        paletteColours.append(defaultPaletteColour(i));
    buildLayerLists();
    WorkArea::instance().width = 400;
    WorkArea::instance().height = 300;
    // Inflated data may reach 1 MiB, decoded data 4 MiB and a picture 65536 pixels, for example
    // 256 x 256.
    pdfLimits().maxInflatedBytes = 1 << 20;
    pdfLimits().maxDecodedBytes = 4 << 20;
    pdfLimits().maxImagePixels = 1 << 16;
    pdfLimits().maxNesting = 64;
    std::atexit([] { freeLayerLists(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The length alone picks the mirroring, so no input byte is spent on it: size 6 mirrors only
    // Y, size 7 only X, size 9 both and size 8 neither.
    GlobalPrefs->mirrorX = size % 2;
    GlobalPrefs->mirrorY = size % 3 == 0;
    AITranslator t;
    t.setPrefs(GlobalPrefs);
    static FirstPage pages;
    t.questions = &pages;
    std::unique_ptr<Shape> tree(t.importShapes(reinterpret_cast<const char *>(data), qint64(size)));
    if (!tree)
        return 0;
    // The list only borrows from the tree. A lone shape counts as its own leaf.
    QVector<Shape *> leaves{tree.get()};
    if (tree->type() == Shape::Kind_Group)
        leaves = static_cast<GroupShape *>(tree.get())->leafShapes();
    for (Shape *s : leaves) {
        // The world transform is tested before the type, so leaves that are not paths are covered
        // too.
        if (!finite(s->worldTransform()))
            std::abort();
        if (s->type() != Shape::Kind_Path)
            continue;
        auto *p = static_cast<PathShape *>(s);
        checkImportedPath(p);
    }
    return 0;
}
