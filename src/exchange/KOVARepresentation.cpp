/*
 * Marks every KOVAExportRepresentation as an exporter by a constant answer.
 */
#include "kova/exchange/KOVARepresentation.h"

bool KOVAExportRepresentation::IsExporter() const { return true; }
