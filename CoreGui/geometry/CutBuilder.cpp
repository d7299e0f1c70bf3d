/*
 * Switches option bits, and drops the plan before its dependency graph.
 */
#include "CutBuilder.h"

CutBuilder::~CutBuilder()
{
    clear();
}

void CutBuilder::setOption(quint32 bits, bool on)
{
    options = on ? (options | bits) : (options & ~bits);
}

void CutBuilder::clear()
{
    releasePlan();
    dependencies.clear();
}
