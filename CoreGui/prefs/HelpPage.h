#pragma once

class Prefs;
class QString;

// Opens page (starting with "/") below the documentation site that prefs names; nothing without
// prefs or an address.
void openHelpPage(const Prefs *prefs, const QString &page);
