// The loaded level and the editor state. (Skeleton: to be built.)
#include "varnel.h"

MDirPtr Level = nullptr;
TPtr Things = nullptr;
LDPtr LineDefs = nullptr;
SDPtr SideDefs = nullptr;
VPtr Vertexes = nullptr;
SEPtr Segs = nullptr;
SSPtr SSectors = nullptr;
SPtr Sectors = nullptr;
int16_t NumThings = 0, NumLineDefs = 0, NumSideDefs = 0, NumVertexes = 0, NumSegs = 0,
        NumSSectors = 0, NumSectors = 0;
int16_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

int OrigX, OrigY;
int Scale;
int PointerX, PointerY;
int MoveSpeed = 20;
int EditMode = OBJ_THINGS;
int CurObject = -1;
int LastObject = -1;
int DragObject = 0;
int RedrawMap = 0;
int SaveChanges = 0;
int MadeChanges = 0;
int UseMouse = 0;
int DefType = 3004, DefAngle = 270, DefWhen = 7;

void ReadLevelData(int16_t, int16_t) {}
void ForgetLevelData() {}
const char* GetEditObjectType() { return "< Bug! >"; }
