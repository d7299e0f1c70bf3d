/*
 * Keeps one program-wide factory pointer; create returns null until setFactory has stored a
 * factory.
 */
#include "ProgressReporter.h"

namespace {

ProgressReporter::Factory installedFactory = nullptr;

} // namespace

std::unique_ptr<ProgressReporter> ProgressReporter::create(const Options &options)
{
    return installedFactory ? installedFactory(options) : nullptr;
}

void ProgressReporter::setFactory(Factory factory)
{
    installedFactory = factory;
}
