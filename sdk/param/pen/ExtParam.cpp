/*
 * Supplies the base's defaults: load and save ignore their argument and report success, so a
 * derived record must override both to be stored.
 */
#include "pen/ExtParam.h"

ExtParam::ExtParam() = default;
ExtParam::ExtParam(const ExtParam &) = default;
ExtParam &ExtParam::operator=(const ExtParam &) = default;
ExtParam::~ExtParam() = default;

SdkError ExtParam::load(const SeriObject &) { return SdkError_Ok; }
SdkError ExtParam::save(SeriObject &) const { return SdkError_Ok; }
