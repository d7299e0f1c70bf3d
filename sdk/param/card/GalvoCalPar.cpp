#include "card/GalvoCalPar.h"

GalvoCalPar::GalvoCalPar() = default;
GalvoCalPar::GalvoCalPar(const GalvoCalPar &other) = default;
GalvoCalPar::GalvoCalPar(GalvoCalPar &&other) noexcept = default;
GalvoCalPar &GalvoCalPar::operator=(const GalvoCalPar &other) = default;
GalvoCalPar &GalvoCalPar::operator=(GalvoCalPar &&other) noexcept = default;
GalvoCalPar::~GalvoCalPar() = default;
