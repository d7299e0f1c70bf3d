#pragma once

class BarCodeShape;
class ProjectDocument;

// The window's end of the bar code tool: a new bar code waits in the document, without an undo
// step, until its settings dialog closes; then it is added as one step that also selects it,
// or taken out and deleted.
class BarCodeCreation
{
public:
    BarCodeCreation() = default;
    BarCodeCreation(const BarCodeCreation &) = delete;
    BarCodeCreation &operator=(const BarCodeCreation &) = delete;

    // A bar code still waiting is kept first, as its dialog showed it.
    void begin(ProjectDocument *document, BarCodeShape *code);
    BarCodeShape *pending() const { return m_code; }
    // Result 0 deletes the bar code; any other adds it in one group "Create Bar Code".
    void finish(int result);

private:
    ProjectDocument *m_document = nullptr;
    BarCodeShape *m_code = nullptr;
};
