#pragma once

class RadialArrayDialog;

// The circular array command's closing end: an accepted dialog's preview copies become one
// undo group; a rejected one leaves the document to the dialog's own cancel handling.
class RadialArrayCommand
{
public:
    // Accepted: the copies leave the document and return through the group "Create Circular
    // Array", selected and grouped with their sources as the preferences say. The dialog lists
    // no copies afterwards. Without copies nothing is recorded.
    static void finish(RadialArrayDialog *dialog, int result);
};
