/*
 * Joins BaseFolder with a fixed file name per kind and loads it into that kind's global table, so
 * BaseFolder must be set first.
 */
#include "master/master.h"

std::string MasterFilePath(MasterKind kind) {
    return BaseFolder + (kind == MasterKind::Bolt ? "\\vek_ap\\Vortane1.txt" : "\\vek_ap\\Vortane2.txt");
}

bool LoadBoltTable() { return LoadDimensionTable(MasterFilePath(MasterKind::Bolt), MasterKind::Bolt, BoltTable); }

bool LoadScrewPlugTable() {
    return LoadDimensionTable(MasterFilePath(MasterKind::ScrewPlug), MasterKind::ScrewPlug, ScrewPlugTable);
}
