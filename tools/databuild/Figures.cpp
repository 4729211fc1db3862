/*
 * Paints the figures' pixel art and writes their skeletal animations, one data file per figure
 * with a PNG sheet for each colour. MakeFigures supplies cell rectangles, palettes and keyed
 * moves; WriteFigure derives a rig from the rectangles, samples the moves frame by frame through
 * PoseAt and paints the sheets from the same rectangles. Two index orders hold it together: ePart
 * for the part tables and joint angles, eCell for the rectangles and the cell list. A change to
 * either has to be carried through both art and data. The manifest text is taken from the same
 * poses.
 */
#include "tools/databuild/Figures.h"

#include <array>
#include <cmath>
#include <vector>

#include "tools/databuild/Canvas.h"
#include "tools/ssdata/SSDataWriter.h"

namespace DataBuild {

namespace {

namespace SS = DataKit::SSData;

// ---------------------------------------------------------------------------
// The rig. Every figure has the same parts, in part-index order; the limbs
// hang from their joints and the two collision parts sit on the root, so their
// boxes are in the figure's own space (feet at the origin, facing +x, y up).
enum ePart : int {
    // The values index kPartNames, kParents, kPartCells, the rig arrays and the angle list in
    // BuildAnimation, so all of them change together. A table left one entry short still compiles:
    // its tail becomes zero, which kParents would read as the root. Parents come before their
    // children.
    PART_ROOT,
    PART_HIP,
    PART_BODY,
    PART_HEAD,
    PART_ARM_BACK,
    PART_ARM_FRONT,
    PART_LEG_BACK,
    PART_LEG_FRONT,
    PART_WEAPON,
    PART_ATTACK,
    PART_DEFENSE,
    PART_COUNT
};
const char* const kPartNames[PART_COUNT] = {"root",     "hip",       "body",   "head",   "arm_back", "arm_front",
                                            "leg_back", "leg_front", "weapon", "attack", "defense"};
// Indices into ePart, -1 for no parent. The weapon hangs from the front arm and so follows its
// swing, while the attack and defense parts skip the hip and stay unaffected by its shifts and
// rotation.
const int kParents[PART_COUNT] = {-1,       PART_ROOT, PART_HIP,       PART_BODY, PART_BODY, PART_BODY,
                                  PART_HIP, PART_HIP,  PART_ARM_FRONT, PART_ROOT, PART_ROOT};
// Back limbs first, the front arm over the weapon it holds.
const int kDrawOrder[PART_COUNT] = {PART_ROOT, PART_HIP,    PART_ARM_BACK,  PART_LEG_BACK, PART_BODY,   PART_LEG_FRONT,
                                    PART_HEAD, PART_WEAPON, PART_ARM_FRONT, PART_ATTACK,   PART_DEFENSE};

// The collision kinds the user integer names.
constexpr std::int32_t kAttackKind = 1;
// The manifest texts in DescribeAnims, WriteFigure and MakeFigures spell these kinds out as plain
// 1 and 2, so changing a constant means changing those strings too.
constexpr std::int32_t kDefenseKind = 2;

// Cells of one colour, in this order in the cell list.
enum eCell : int { CELL_HEAD, CELL_BODY, CELL_ARM, CELL_ARM_BACK, CELL_LEG, CELL_LEG_BACK, CELL_WEAPON, CELL_COUNT };
// Becomes the suffix of a cell's name after the image stem, as in "enemy_red_arm_back". It follows
// the order of eCell, in which the weapon must stay last: a figure without one drops that cell and
// the other numbers stay valid.
const char* const kCellNames[CELL_COUNT] = {"head", "body", "arm", "arm_back", "leg", "leg_back", "weapon"};
// The cell each part shows; -1: none.
const int kPartCells[PART_COUNT] = {-1,       -1,          CELL_BODY, CELL_HEAD, CELL_ARM_BACK, CELL_ARM, CELL_LEG_BACK,
                                    CELL_LEG, CELL_WEAPON, -1,        -1};

// Centre and size, not corners. The on flag matters for the attack box, whose user entry is
// written while it is set; the defense box gets its entry in every frame regardless.
struct S_Box {
    bool m_on = false;
    float m_cx = 0, m_cy = 0, m_w = 0, m_h = 0;
};

// Joint angles in degrees (counter-clockwise; a hanging limb swings forward
// with a positive angle, the body leans forward with a negative one), the hip's
// shift from its rest place, and the two boxes, all in figure units.
struct S_Pose {
    // The defaults are the relaxed standing pose that Stand() starts from. An arm at 0 hangs
    // straight down, at 90 points forward and at 180 points up. The weapon is drawn with its tip
    // up, so at 0 it points back along the arm and at 180 it extends the arm outwards.
    float m_hip_x = 0, m_hip_y = 0, m_hip_rot = 0;
    float m_body = 0, m_head = 0;
    float m_arm_back = 10, m_arm_front = 20;
    float m_leg_back = -4, m_leg_front = 4;
    float m_weapon = -60;
    S_Box m_attack;
    S_Box m_defense;
};

// A pose pinned to a frame number. PoseAt fills in the frames between two keys.
struct S_Key {
    int m_frame;
    S_Pose m_pose;
};

// The keys must be present and in ascending frame order. A looping move puts its last key at
// m_frames, one past the last frame, so that frame still blends towards the start instead of
// repeating it. A move played once puts its last key at m_frames - 1, so the final pose is
// actually reached.
struct S_AnimDef {
    std::string m_name;
    int m_frames;
    bool m_loop;
    std::vector<S_Key> m_keys;
};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

S_Box LerpBox(const S_Box& a, const S_Box& b, float t) {
    // Copying a first keeps its on flag, so a box keeps the state of the earlier key right up to
    // the next one. Size and position blend even while the box is off.
    S_Box box = a;
    box.m_cx = Lerp(a.m_cx, b.m_cx, t);
    box.m_cy = Lerp(a.m_cy, b.m_cy, t);
    box.m_w = Lerp(a.m_w, b.m_w, t);
    box.m_h = Lerp(a.m_h, b.m_h, t);
    return box;
}

// The pose of a frame between its two keys; a box switches on or off at a key.
S_Pose PoseAt(const S_AnimDef& anim, int frame) {
    const std::vector<S_Key>& keys = anim.m_keys;
    // Finds the first key later than the frame; the one before it is then at or before the frame.
    // This relies on the keys being sorted.
    std::size_t next = 0;
    while (next < keys.size() && keys[next].m_frame <= frame) ++next;
    // A frame before the first key takes that key's pose. An empty key list would already be
    // invalid here.
    if (next == 0) return keys.front().m_pose;
    const S_Key& a = keys[next - 1];
    // Past the last key its pose is held, without blending.
    if (next == keys.size()) return a.m_pose;
    const S_Key& b = keys[next];
    // The divisor is at least 1, since a is at or before the frame and b is after it. In
    // "attack1", frame 4 lies between keys 3 and 5, so t is 0.5 and the front arm, going from 150
    // to 85, stands at 117.5.
    const float t = static_cast<float>(frame - a.m_frame) / static_cast<float>(b.m_frame - a.m_frame);
    S_Pose p;
    p.m_hip_x = Lerp(a.m_pose.m_hip_x, b.m_pose.m_hip_x, t);
    p.m_hip_y = Lerp(a.m_pose.m_hip_y, b.m_pose.m_hip_y, t);
    p.m_hip_rot = Lerp(a.m_pose.m_hip_rot, b.m_pose.m_hip_rot, t);
    p.m_body = Lerp(a.m_pose.m_body, b.m_pose.m_body, t);
    p.m_head = Lerp(a.m_pose.m_head, b.m_pose.m_head, t);
    p.m_arm_back = Lerp(a.m_pose.m_arm_back, b.m_pose.m_arm_back, t);
    p.m_arm_front = Lerp(a.m_pose.m_arm_front, b.m_pose.m_arm_front, t);
    p.m_leg_back = Lerp(a.m_pose.m_leg_back, b.m_pose.m_leg_back, t);
    p.m_leg_front = Lerp(a.m_pose.m_leg_front, b.m_pose.m_leg_front, t);
    p.m_weapon = Lerp(a.m_pose.m_weapon, b.m_pose.m_weapon, t);
    p.m_attack = LerpBox(a.m_pose.m_attack, b.m_pose.m_attack, t);
    p.m_defense = LerpBox(a.m_pose.m_defense, b.m_pose.m_defense, t);
    return p;
}

// ---------------------------------------------------------------------------
// The art.
struct S_Palette {
    // Filled by position in MakeFigures, so the order matters. Some colours serve twice: the
    // weapon colour also makes the belt buckle, the boots' colour the sword grip, and the golem's
    // eye colour the spot on its chest.
    S_Rgba m_skin, m_hair, m_main, m_dark, m_trim, m_boots, m_weapon, m_weapon_dark, m_eye;
};

// Pixels on the sheet, from the top-left corner. A width of 0 means that the figure lacks the
// cell.
struct S_CellRect {
    int m_x, m_y, m_w, m_h;
};

enum class eBuild { HUMAN, THUG, GOLEM };

// One figure's art and proportions: pixel cells on a sheet, drawn at m_unit
// figure units a pixel.
struct S_FigureArt {
    // The build selects the shapes that are painted. The cell rectangles set both the art's size
    // and, through MakeRig, the lengths of the skeleton, so resizing a cell also moves the joints.
    eBuild m_build;
    int m_sheet_size;
    float m_unit;
    S_CellRect m_cells[CELL_COUNT];
};

const S_Rgba kOutline = Rgb(20, 14, 28);

// The cell is painted facing right, with y growing downwards. Later fills cover earlier ones, so
// skin comes first, then hair or cloth, then the eye and mouth. Outline comes last because it
// derives the rim from the finished silhouette.
void PaintHead(C_Canvas& c, const S_Palette& p, eBuild build) {
    const int w = c.Width(), h = c.Height();
    if (build == eBuild::GOLEM) {
        c.FillRect(1, 2, w - 2, h - 3, p.m_main);
        c.FillRect(1, 2, w - 2, 3, Shade(p.m_main, 1.15f));
        c.FillRect(2, h - 4, w - 4, 2, p.m_dark);
        c.FillRect(w - 8, h / 2 - 2, 4, 3, p.m_eye);
        c.FillRect(4, 5, 3, 2, p.m_dark);
        c.Outline(kOutline);
        return;
    }
    // The radii stop short of the cell's edge to leave room for the rim. A 16 pixel wide head has
    // a horizontal radius of 6.5 around x = 8.
    c.FillEllipse(w * 0.5f, h * 0.55f, w * 0.5f - 1.5f, h * 0.45f - 1, p.m_skin);
    if (build == eBuild::HUMAN) {
        c.FillEllipse(w * 0.42f, h * 0.32f, w * 0.46f, h * 0.28f, p.m_hair);
        c.FillRect(1, static_cast<int>(h * 0.3f), 5, static_cast<int>(h * 0.45f), p.m_hair);
        c.FillRect(2, h / 2 - 1, w / 2 - 2, 2, p.m_trim);  // headband
    } else {
        c.FillRect(2, static_cast<int>(h * 0.2f), w - 4, 3, p.m_main);  // bandana
        c.FillRect(1, static_cast<int>(h * 0.2f) + 3, 3, 4, p.m_main);
        c.FillRect(w - 7, h - 6, 5, 2, p.m_hair);  // stubble
    }
    c.FillRect(w - 5, h / 2 + 1, 2, 3, p.m_eye);
    c.FillRect(w - 3, h / 2 + 5, 2, 1, Shade(p.m_skin, 0.7f));
    c.Outline(kOutline);
}

void PaintBody(C_Canvas& c, const S_Palette& p, eBuild build) {
    const int w = c.Width(), h = c.Height();
    c.FillRect(1, 2, w - 2, h - 3, p.m_main);
    c.FillRect(2, 1, w - 4, 2, p.m_main);
    // The lighter strip at the back and the darker one at the front give the flat torso some
    // volume; both are laid over the base colour.
    c.FillRect(1, 2, 3, h - 3, Shade(p.m_main, 1.2f));
    c.FillRect(w - 4, 2, 3, h - 3, p.m_dark);
    if (build == eBuild::GOLEM) {
        c.FillEllipse(w * 0.55f, h * 0.4f, 5, 5, p.m_eye);
        c.FillRect(4, h / 2 + 6, w - 8, 2, p.m_dark);
        c.FillRect(6, h - 8, w - 12, 2, p.m_dark);
    } else {
        c.FillRect(1, h - 7, w - 2, 3, p.m_trim);  // belt
        c.FillRect(w / 2, h - 7, 3, 3, p.m_weapon);
        c.FillRect(w / 2 - 1, 3, 2, h / 2, p.m_dark);  // seam
    }
    c.Outline(kOutline);
}

void PaintArm(C_Canvas& c, const S_Palette& p, eBuild build, float shade) {
    const int w = c.Width(), h = c.Height();
    // The thug's arm starts as bare skin and gets a short sleeve painted over its top third, while
    // the other builds start from the sleeve's colour. The shade factor goes into each fill, but
    // the outline keeps its full colour.
    const S_Rgba sleeve = Shade(build == eBuild::THUG ? p.m_skin : p.m_main, shade);
    c.FillRect(1, 1, w - 2, h - 2, sleeve);
    if (build == eBuild::GOLEM) {
        c.FillRect(1, h / 3, w - 2, 2, Shade(p.m_dark, shade));
        // The fist takes the full cell width, one pixel more on either side than the arm above it.
        c.FillRect(0, h - 11, w, 10, Shade(p.m_main, shade * 1.1f));  // fist
        c.FillRect(1, h - 11, w - 2, 2, Shade(p.m_dark, shade));
    } else {
        if (build == eBuild::THUG) c.FillRect(1, 1, w - 2, h / 3, Shade(p.m_main, shade));  // short sleeve
        c.FillRect(1, h - 6, w - 2, 5, Shade(p.m_skin, shade));
        c.FillRect(1, h - 8, w - 2, 2, Shade(p.m_trim, shade));  // cuff
    }
    c.Outline(kOutline);
}

void PaintLeg(C_Canvas& c, const S_Palette& p, eBuild build, float shade) {
    const int w = c.Width(), h = c.Height();
    c.FillRect(1, 1, w - 2, h - 2, Shade(p.m_dark, shade));
    if (build == eBuild::GOLEM) {
        c.FillRect(1, h / 2, w - 2, 2, Shade(p.m_main, shade * 0.8f));
        c.FillRect(0, h - 7, w, 6, Shade(p.m_main, shade));
    } else {
        // The boot starts at the same back column as the leg but runs one column further to the
        // front, which makes the toe.
        c.FillRect(1, h - 8, w - 1, 7, Shade(p.m_boots, shade));
        c.FillRect(w - 2, h - 4, 1, 3, Shade(p.m_boots, shade));
    }
    c.Outline(kOutline);
}

void PaintWeapon(C_Canvas& c, const S_Palette& p, eBuild build) {
    const int w = c.Width(), h = c.Height();
    if (build == eBuild::HUMAN) {
        // A straight blade over a guard and a grip; the grip is the bottom part.
        c.FillRect(w / 2 - 1, 2, 3, h - 10, p.m_weapon);
        // A one-pixel darker edge along the front of the blade. It starts a row lower and ends a
        // row higher than the blade itself.
        c.FillRect(w / 2 + 1, 3, 1, h - 12, p.m_weapon_dark);
        c.Set(w / 2, 1, p.m_weapon);
        c.FillRect(1, h - 9, w - 2, 2, p.m_trim);
        c.FillRect(w / 2 - 1, h - 7, 2, 6, p.m_boots);
    } else {
        // A club, thick at the striking end.
        for (int y = 1; y < h - 1; ++y) {
            // t grows from the tip down to the grip, so the club narrows downwards. In the 9 x 34
            // cell, half is 2 for rows 1 to 17 and 1 below, which gives widths of 4 and 2 pixels;
            // every seventh row is a dark band.
            const float t = static_cast<float>(y) / h;
            const int half = static_cast<int>(1 + (1 - t) * (w / 2 - 2));
            c.FillRect(w / 2 - half, y, half * 2, 1, y % 7 == 0 ? p.m_weapon_dark : p.m_weapon);
        }
    }
    c.Outline(kOutline);
}

C_Canvas PaintSheet(const S_FigureArt& art, const S_Palette& p) {
    C_Canvas sheet(art.m_sheet_size, art.m_sheet_size);
    for (int k = 0; k < CELL_COUNT; ++k) {
        const S_CellRect& r = art.m_cells[k];
        if (r.m_w <= 0) continue;
        // Each part gets its own transparent canvas, so clipping and Outline stay within its cell
        // and cannot touch a neighbour on the sheet.
        C_Canvas cell(r.m_w, r.m_h);
        switch (k) {
            case CELL_HEAD:
                PaintHead(cell, p, art.m_build);
                break;
            case CELL_BODY:
                PaintBody(cell, p, art.m_build);
                break;
            case CELL_ARM:
                PaintArm(cell, p, art.m_build, 1.0f);
                break;
            case CELL_ARM_BACK:
                // Back limbs use the front limbs' shapes at 70 percent brightness, so they read as
                // lying behind the body.
                PaintArm(cell, p, art.m_build, 0.7f);
                break;
            case CELL_LEG:
                PaintLeg(cell, p, art.m_build, 1.0f);
                break;
            case CELL_LEG_BACK:
                PaintLeg(cell, p, art.m_build, 0.7f);
                break;
            case CELL_WEAPON:
                PaintWeapon(cell, p, art.m_build);
                break;
        }
        for (int y = 0; y < r.m_h; ++y)
            for (int x = 0; x < r.m_w; ++x) sheet.Set(r.m_x + x, r.m_y + y, cell.Get(x, y));
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// From the rig and the poses to the data file's description.

std::int16_t Tenths(float units) { return static_cast<std::int16_t>(std::lround(units * 10.0f)); }

// Lengths are in figure units, with y up. The pivots are fractions of the quad measured from its
// top-left corner, so a y of 1 is the lower edge.
struct S_Rig {
    float m_unit;
    float m_hip_height;
    float m_body_height;
    float m_arm_length;
    float m_size[PART_COUNT][2];  // quad sizes in units
    float m_pivot[PART_COUNT][2];
    float m_rest[PART_COUNT][2];  // positions relative to the parent at rest
};

S_Rig MakeRig(const S_FigureArt& art) {
    S_Rig rig{};
    const float u = art.m_unit;
    auto size = [&](int cell) { return std::array<float, 2>{art.m_cells[cell].m_w * u, art.m_cells[cell].m_h * u}; };
    rig.m_unit = u;
    // Half a pixel less than the leg's length, so the sole sinks slightly below the origin. For
    // the human this is 28.5 * 2 = 57 units against a leg of 58.
    rig.m_hip_height = (art.m_cells[CELL_LEG].m_h - 0.5f) * u;
    rig.m_body_height = (art.m_cells[CELL_BODY].m_h - 1) * u;
    // Three pixels short of the arm's end, which puts the weapon's joint inside the painted hand:
    // 22 * 2 = 44 units down a 50 unit arm for the human.
    rig.m_arm_length = (art.m_cells[CELL_ARM].m_h - 3) * u;
    for (int i = 0; i < PART_COUNT; ++i) {
        const int cell = kPartCells[i];
        // Parts without a cell keep a zero size from the value-initialised rig. The collision
        // parts get their sizes frame by frame instead.
        if (cell >= 0 && art.m_cells[cell].m_w > 0) {
            rig.m_size[i][0] = size(cell)[0];
            rig.m_size[i][1] = size(cell)[1];
        }
        rig.m_pivot[i][0] = 0.5f;
        rig.m_pivot[i][1] = 0.5f;
    }
    // Body and head stand on their joints; limbs hang from theirs; the grip of
    // the weapon sits in the hand.
    rig.m_pivot[PART_BODY][1] = 1.0f;
    rig.m_pivot[PART_HEAD][1] = 1.0f;
    for (int limb : {PART_ARM_BACK, PART_ARM_FRONT, PART_LEG_BACK, PART_LEG_FRONT}) rig.m_pivot[limb][1] = 0.0f;
    // 88 percent down the cell falls within the painted grip: about row 39 of the sword's 44,
    // where the grip covers rows 37 to 42.
    rig.m_pivot[PART_WEAPON][1] = 0.88f;
    const float side = 2 * u;
    rig.m_rest[PART_HIP][1] = rig.m_hip_height;
    rig.m_rest[PART_BODY][1] = -u;  // the body's lower edge overlaps the tops of the legs
    // The head sits a little inside the torso so that no gap opens when it tilts. For the human it
    // stands 50 units above the body's joint, while the torso's top edge is at 54.
    rig.m_rest[PART_HEAD][1] = rig.m_body_height - u;
    rig.m_rest[PART_ARM_BACK][0] = -side;
    rig.m_rest[PART_ARM_BACK][1] = rig.m_body_height - 3 * u;
    rig.m_rest[PART_ARM_FRONT][0] = side;
    rig.m_rest[PART_ARM_FRONT][1] = rig.m_body_height - 3 * u;
    rig.m_rest[PART_LEG_BACK][0] = -side;
    rig.m_rest[PART_LEG_FRONT][0] = side;
    rig.m_rest[PART_WEAPON][1] = -rig.m_arm_length;
    return rig;
}

float Height(const S_Rig& rig) {
    // Adds the joints from the feet up to the neck and then the head's quad. The human gives 57 -
    // 2 + 50 + 36 = 141 units, and the golem 264.
    return rig.m_rest[PART_HIP][1] + rig.m_rest[PART_BODY][1] + rig.m_rest[PART_HEAD][1] + rig.m_size[PART_HEAD][1];
}

// The box parts hang directly from the root with a zero rest position, so the centre can be
// written as it is. Positions are stored in tenths, but width and height stay in whole units.
void SetBox(SS::S_EntryDesc& e, const S_Box& box) {
    e.m_position_x = Tenths(box.m_cx);
    e.m_position_y = Tenths(box.m_cy);
    e.m_width = box.m_w;
    e.m_height = box.m_h;
}

// One animation of one colour: every part in every frame, in draw order; the
// defense box in every frame, the attack box in the frames that strike.
SS::S_AnimationDesc BuildAnimation(const S_AnimDef& def, const S_Rig& rig, int first_cell, bool has_weapon) {
    SS::S_AnimationDesc anim;
    anim.m_name = def.m_name;
    anim.m_fps = 30;
    for (int i = 0; i < PART_COUNT; ++i) {
        SS::S_InitialDesc init;
        const int cell = kPartCells[i] == CELL_WEAPON && !has_weapon ? -1 : kPartCells[i];
        // Cell numbers run through all colours of the file, so the part's own cell is added to the
        // first cell of this colour. Parts with nothing to show get -1.
        init.m_cell_index = static_cast<std::int16_t>(cell >= 0 ? first_cell + cell : -1);
        init.m_position[0] = Tenths(rig.m_rest[i][0]);
        init.m_position[1] = Tenths(rig.m_rest[i][1]);
        init.m_pivot[0] = rig.m_pivot[i][0];
        init.m_pivot[1] = rig.m_pivot[i][1];
        init.m_width = rig.m_size[i][0];
        init.m_height = rig.m_size[i][1];
        anim.m_initial.push_back(init);
    }
    for (int f = 0; f < def.m_frames; ++f) {
        const S_Pose pose = PoseAt(def, f);
        // Listed in ePart order, as it is indexed by part below. The root and the two collision
        // boxes do not rotate.
        const float angles[PART_COUNT] = {0,
                                          pose.m_hip_rot,
                                          pose.m_body,
                                          pose.m_head,
                                          pose.m_arm_back,
                                          pose.m_arm_front,
                                          pose.m_leg_back,
                                          pose.m_leg_front,
                                          pose.m_weapon,
                                          0,
                                          0};
        SS::S_FrameDesc frame;
        // The order of the entries is the draw order, and m_part tells which part each one moves.
        // kDrawOrder must therefore name every part exactly once.
        for (int part : kDrawOrder) {
            SS::S_EntryDesc e;
            e.m_part = static_cast<std::int16_t>(part);
            if (part == PART_ATTACK) {
                SetBox(e, pose.m_attack);
            } else if (part == PART_DEFENSE) {
                SetBox(e, pose.m_defense);
            } else if (part != PART_ROOT) {
                // Entries hold the full position relative to the parent, not an offset from the
                // initial one, so the rest position is included. A human hip at rest height 57
                // with a shift of -1.5 is stored as 555.
                float x = rig.m_rest[part][0], y = rig.m_rest[part][1];
                if (part == PART_HIP) {
                    x += pose.m_hip_x;
                    y += pose.m_hip_y;
                }
                e.m_position_x = Tenths(x);
                e.m_position_y = Tenths(y);
                e.m_rotation_z = angles[part];
            }
            frame.m_entries.push_back(e);
        }
        anim.m_frames.push_back(frame);
        std::vector<SS::S_UserEntryDesc> user;
        // One user list is added for every frame, which keeps m_user_data parallel to m_frames.
        // The attack box's position is written even while it is off; the missing user entry is
        // what marks it as not striking.
        user.push_back({static_cast<std::int16_t>(PART_DEFENSE), kDefenseKind, {}, {}, {}});
        if (pose.m_attack.m_on) user.push_back({static_cast<std::int16_t>(PART_ATTACK), kAttackKind, {}, {}, {}});
        anim.m_user_data.push_back(user);
    }
    return anim;
}

// ---------------------------------------------------------------------------
// The figures' moves, in units of the human figure (140 tall); a figure of
// another size scales the hip shifts and the boxes.

S_Pose Scaled(S_Pose p, float k) {
    // Angles are left alone because they do not depend on size. Hip shifts and boxes are
    // distances, so they grow with the figure.
    p.m_hip_x *= k;
    p.m_hip_y *= k;
    for (S_Box* box : {&p.m_attack, &p.m_defense}) {
        box->m_cx *= k;
        box->m_cy *= k;
        box->m_w *= k;
        box->m_h *= k;
    }
    return p;
}

S_Box Box(float cx, float cy, float w, float h, bool on = true) { return {on, cx, cy, w, h}; }

// Reaches from 4 to 136 units above the ground, nearly the whole standing human. The lying box
// below covers 0 to 36 instead and extends mostly behind the origin.
const S_Box kStandDefense = Box(0, 70, 48, 132);
const S_Box kLyingDefense = Box(-16, 18, 130, 36);

S_Pose Stand() {
    S_Pose p;
    p.m_defense = kStandDefense;
    return p;
}

S_AnimDef Neutral(int frames) {
    S_Pose breathe = Stand();
    // The hip carries everything except the collision boxes, so lowering it by 1.5 units makes the
    // whole figure breathe.
    breathe.m_hip_y = -1.5f;
    breathe.m_arm_front = 24;
    breathe.m_arm_back = 6;
    breathe.m_head = -2;
    return {"neutral", frames, true, {{0, Stand()}, {frames / 2, breathe}, {frames, Stand()}}};
}

S_AnimDef Walk(int frames) {
    // The legs take opposite angles, and the back arm counters the front leg. The front arm swings
    // less, between 11 and 29 degrees, since it carries the weapon. The lift of 2 is used at the
    // keys where the legs pass each other.
    auto step = [](float legs, float lift) {
        S_Pose p = Stand();
        p.m_leg_front = legs;
        p.m_leg_back = -legs;
        p.m_arm_back = -legs * 0.8f;
        p.m_arm_front = 20 + legs * 0.3f;
        p.m_hip_y = lift;
        p.m_body = -5;
        return p;
    };
    const int q = frames / 4;
    return {"walk",
            frames,
            true,
            {{0, step(30, 0)}, {q, step(0, 2)}, {2 * q, step(-30, 0)}, {3 * q, step(0, 2)}, {frames, step(30, 0)}}};
}

S_AnimDef Damage() {
    S_Pose hit = Stand();
    hit.m_body = 18;
    hit.m_head = 14;
    hit.m_hip_x = -6;
    hit.m_arm_front = -30;
    hit.m_arm_back = -45;
    hit.m_leg_front = 16;
    hit.m_defense = Box(-6, 68, 48, 128);
    // The same pose at keys 2 and 7 holds the recoil for those frames before the return to
    // standing.
    return {"damage", 12, false, {{0, Stand()}, {2, hit}, {7, hit}, {11, Stand()}}};
}

S_AnimDef Down() {
    // A positive hip rotation tips the figure backwards, away from the direction it faces.
    S_Pose falling = Stand();
    falling.m_hip_rot = 40;
    falling.m_hip_y = -18;
    falling.m_hip_x = -10;
    falling.m_arm_front = -60;
    falling.m_arm_back = -90;
    falling.m_leg_front = 40;
    falling.m_weapon = -110;
    falling.m_defense = Box(-10, 50, 70, 90);
    S_Pose lying = falling;
    lying.m_hip_rot = 86;
    // Brings the human's hip from 57 down to 13 units above the ground, so the turned body rests
    // on the floor.
    lying.m_hip_y = -44;
    lying.m_hip_x = -14;
    lying.m_arm_front = -20;
    lying.m_arm_back = -10;
    lying.m_leg_front = 10;
    lying.m_leg_back = 4;
    lying.m_head = 6;
    lying.m_weapon = -150;  // the blade on the ground, not standing up
    lying.m_defense = kLyingDefense;
    // Ends on the lying pose instead of returning to Stand(), so the figure stays down at the last
    // frame.
    return {"down", 24, false, {{0, Stand()}, {6, falling}, {12, lying}, {23, lying}}};
}

// The player: neutral, walk, jump_up, jump_down, three strikes of a combo,
// damage and down.
std::vector<S_AnimDef> PlayerMoves() {
    std::vector<S_AnimDef> anims;
    anims.push_back(Neutral(32));
    anims.push_back(Walk(24));

    S_Pose rise = Stand();
    // Both jump moves only sway slightly around one pose. They loop because the time in the air is
    // not fixed by the animation.
    rise.m_leg_front = 55;
    rise.m_leg_back = -15;
    rise.m_arm_back = 140;
    rise.m_arm_front = 60;
    rise.m_weapon = -100;
    S_Pose rise2 = rise;
    rise2.m_arm_back = 150;
    rise2.m_leg_front = 60;
    anims.push_back({"jump_up", 8, true, {{0, rise}, {4, rise2}, {8, rise}}});

    S_Pose fall = Stand();
    fall.m_leg_front = 20;
    fall.m_leg_back = -12;
    fall.m_arm_back = 80;
    fall.m_arm_front = 70;
    fall.m_weapon = -120;
    S_Pose fall2 = fall;
    fall2.m_arm_back = 90;
    anims.push_back({"jump_down", 8, true, {{0, fall}, {4, fall2}, {8, fall}}});

    // Strike 1: a level cut over the top.
    {
        S_Pose raise = Stand();
        // Beyond 180 the arm points up and behind the head. With the weapon at 180 the blade
        // continues the arm's line, so turning the arm sweeps the full reach.
        raise.m_arm_front = 210;
        raise.m_weapon = 180;
        raise.m_body = 8;
        S_Pose cut = Stand();
        cut.m_arm_front = 150;
        cut.m_weapon = 180;
        cut.m_attack = Box(62, 100, 80, 60);
        S_Pose through = cut;
        through.m_arm_front = 85;
        through.m_body = -10;
        through.m_hip_x = 6;
        through.m_leg_front = 20;
        through.m_attack = Box(76, 78, 96, 56);
        S_Pose held = through;
        // The same pose with the box off ends the strike while the arm stays out. The box is on
        // from key 3 until just before key 7, so frames 3 to 6 hit.
        held.m_attack.m_on = false;
        anims.push_back(
            {"attack1", 12, false, {{0, Stand()}, {2, raise}, {3, cut}, {5, through}, {7, held}, {11, Stand()}}});
    }
    // Strike 2: a rising cut from below.
    {
        S_Pose low = Stand();
        low.m_arm_front = 40;
        low.m_weapon = 200;
        low.m_hip_y = -6;
        low.m_body = -8;
        low.m_leg_front = 30;
        S_Pose rising = low;
        rising.m_arm_front = 110;
        rising.m_hip_y = -2;
        rising.m_attack = Box(60, 90, 80, 90);
        S_Pose high = rising;
        high.m_arm_front = 170;
        high.m_body = 6;
        high.m_hip_y = 2;
        high.m_attack = Box(50, 132, 80, 90);
        S_Pose held = high;
        held.m_attack.m_on = false;
        anims.push_back(
            {"attack2", 12, false, {{0, Stand()}, {3, low}, {4, rising}, {6, high}, {8, held}, {11, Stand()}}});
    }
    // Strike 3: a heavy blow down and forward, with a step.
    {
        S_Pose charge = Stand();
        charge.m_arm_front = 190;
        charge.m_arm_back = 160;
        charge.m_weapon = 180;
        charge.m_body = 12;
        charge.m_hip_y = -4;
        S_Pose blow = charge;
        blow.m_arm_front = 120;
        blow.m_arm_back = 100;
        blow.m_body = -6;
        blow.m_hip_x = 8;
        blow.m_attack = Box(70, 110, 100, 90);
        S_Pose landed = blow;
        landed.m_arm_front = 60;
        landed.m_arm_back = 50;
        landed.m_body = -22;
        landed.m_hip_x = 14;
        landed.m_hip_y = -8;
        landed.m_leg_front = 35;
        landed.m_leg_back = -25;
        landed.m_attack = Box(90, 56, 120, 100);
        S_Pose held = landed;
        // The box switches on at key 8 and off here at key 13, so frames 8 to 12 strike. The
        // wind-up before it is the longest of the three.
        held.m_attack.m_on = false;
        anims.push_back(
            {"attack3", 18, false, {{0, Stand()}, {5, charge}, {8, blow}, {10, landed}, {13, held}, {17, Stand()}}});
    }
    anims.push_back(Damage());
    anims.push_back(Down());
    return anims;
}

// An enemy's swing: raised behind, brought down in front.
S_AnimDef Swing(int frames, int strike, float reach) {
    // The strike frame must be above 4 and strike + 4 below frames - 1, or the keys lose their
    // order. Swing(18, 8, 70) gives keys at 0, 4, 8, 10, 12 and 17 and hits in frames 8 to 11. The
    // reach sets how far out and how wide the attack boxes are.
    S_Pose raise = Stand();
    raise.m_arm_front = 200;
    raise.m_arm_back = 150;
    raise.m_weapon = 180;
    raise.m_body = 10;
    S_Pose blow = raise;
    blow.m_arm_front = 110;
    blow.m_arm_back = 60;
    blow.m_body = -8;
    blow.m_hip_x = 6;
    blow.m_attack = Box(reach * 0.8f, 100, reach, 70);
    S_Pose down = blow;
    down.m_arm_front = 60;
    down.m_arm_back = 20;
    down.m_body = -16;
    down.m_attack = Box(reach, 60, reach * 1.1f, 80);
    S_Pose held = down;
    held.m_attack.m_on = false;
    return {"attack",
            frames,
            false,
            {{0, Stand()},
             {strike - 4, raise},
             {strike, blow},
             {strike + 2, down},
             {strike + 4, held},
             {frames - 1, Stand()}}};
}

std::vector<S_AnimDef> EnemyMoves() { return {Neutral(24), Walk(24), Swing(18, 8, 70), Damage(), Down()}; }

std::vector<S_AnimDef> GolemMoves(float scale) {
    // The reach is given in human units because Scaled enlarges it afterwards: 60 becomes a first
    // attack box 114 units wide at a scale of 1.9.
    std::vector<S_AnimDef> anims = {Neutral(40), Walk(36), Swing(30, 16, 60), Damage(), Down()};
    for (S_AnimDef& anim : anims)
        for (S_Key& key : anim.m_keys) key.m_pose = Scaled(key.m_pose, scale);
    return anims;
}

// ---------------------------------------------------------------------------

struct S_Variant {
    std::string m_pack;   // anime pack name
    std::string m_image;  // cell-map image stem
    S_Palette m_palette;
};

// Samples the moves through PoseAt, as BuildAnimation does, so the frame ranges in the manifest
// match the data. A move is described by its first and last striking frame, which suits a single
// unbroken strike.
void DescribeAnims(C_Manifest& manifest, const std::vector<S_AnimDef>& anims) {
    for (const S_AnimDef& anim : anims) {
        std::string strike;
        int first = -1, last = -1;
        S_Box box;
        for (int f = 0; f < anim.m_frames; ++f) {
            const S_Pose pose = PoseAt(anim, f);
            if (!pose.m_attack.m_on) continue;
            if (first < 0) {
                first = f;
                box = pose.m_attack;
            }
            last = f;
        }
        if (first >= 0)
            strike = Format("; attack box (kind 1) in frames %d-%d, first at centre (%.0f, %.0f), %.0f x %.0f", first,
                            last, box.m_cx, box.m_cy, box.m_w, box.m_h);
        manifest.Line(Format("  - `%s`: %d frames at 30 fps, %s%s", anim.m_name.c_str(), anim.m_frames,
                             anim.m_loop ? "loops" : "plays once", strike.c_str()));
    }
}

bool WriteFigure(const std::string& root, const std::string& file, const S_FigureArt& art,
                 const std::vector<S_Variant>& variants, const std::vector<S_AnimDef>& anims, C_Manifest& manifest) {
    const S_Rig rig = MakeRig(art);
    // A zero-width weapon cell also shortens the cell list of each colour by one. The other cells
    // must be present, since the numbering in BuildAnimation does not account for gaps before the
    // weapon.
    const bool has_weapon = art.m_cells[CELL_WEAPON].m_w > 0;
    SS::S_SSDataDesc desc;
    bool ok = true;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const S_Variant& variant = variants[v];
        desc.m_cell_maps.push_back({variant.m_image, variant.m_image + ".png", {}});
        // A figure without a weapon leaves out the last cell of each colour.
        for (int k = 0; k < CELL_COUNT; ++k) {
            const S_CellRect& r = art.m_cells[k];
            if (r.m_w <= 0) continue;
            // The second field is the cell map's index, which equals the variant's place in the
            // list because both grow together in this loop.
            desc.m_cells.push_back({variant.m_image + "_" + kCellNames[k], static_cast<int>(v),
                                    static_cast<std::int16_t>(r.m_x), static_cast<std::int16_t>(r.m_y),
                                    static_cast<std::uint16_t>(r.m_w), static_cast<std::uint16_t>(r.m_h)});
        }
        SS::S_AnimePackDesc pack;
        pack.m_name = variant.m_pack;
        for (int i = 0; i < PART_COUNT; ++i) {
            SS::S_PartDesc part;
            part.m_name = kPartNames[i];
            part.m_parent = static_cast<std::int16_t>(kParents[i]);
            part.m_bounds_type = static_cast<std::int16_t>(i == PART_ATTACK || i == PART_DEFENSE ? 1 : 0);
            pack.m_parts.push_back(part);
        }
        // The first cell of a colour is its index times the cells per colour, 7 with a weapon and
        // 6 without. The green enemy is variant 1, so its cells start at 7 and its front leg is 7
        // + 4 = 11.
        for (const S_AnimDef& def : anims)
            pack.m_animations.push_back(
                BuildAnimation(def, rig, static_cast<int>(v) * (has_weapon ? CELL_COUNT : CELL_COUNT - 1), has_weapon));
        desc.m_packs.push_back(pack);
        // The call stands before "&& ok" so that a failed image does not stop the remaining files
        // from being tried.
        ok = PaintSheet(art, variant.m_palette).WritePng(root + "/data/ss/" + variant.m_image + ".png") && ok;
    }
    ok = SS::WriteSSDataFile(root + "/data/ss/" + file, desc) && ok;

    std::string packs, images;
    for (const S_Variant& variant : variants) {
        packs += (packs.empty() ? "`" : ", `") + variant.m_pack + "`";
        images += (images.empty() ? "`" : ", `") + variant.m_image + ".png`";
    }
    manifest.Line(
        Format("- `data/ss/%s`, name \"%s\" (load it with its extension), cell maps %s (%d x %d each); "
               "figure %.0f units tall, feet at the origin, facing +x; packs %s, each with the animations:",
               file.c_str(), file.substr(0, file.find('.')).c_str(), images.c_str(), art.m_sheet_size, art.m_sheet_size,
               Height(rig), packs.c_str()));
    DescribeAnims(manifest, anims);
    // Takes the first move's opening frame as the standing pose, so the list must not be empty and
    // has to begin with a move that starts standing.
    const S_Pose first = PoseAt(anims.front(), 0);
    manifest.Line(
        Format("  - defense box (kind 2) in every frame, standing at centre (%.0f, %.0f), %.0f x %.0f; it "
               "follows the damage and down poses",
               first.m_defense.m_cx, first.m_defense.m_cy, first.m_defense.m_w, first.m_defense.m_h));
    return ok;
}

}  // namespace

bool MakeFigures(const std::string& root, C_Manifest& manifest) {
    // Cells with a pixel of room around each, drawn at two units a pixel.
    const S_FigureArt human{eBuild::HUMAN,
                            64,
                            2.0f,
                            {{1, 1, 16, 18},
                             {19, 1, 14, 27},
                             {35, 1, 7, 25},
                             {44, 1, 7, 25},
                             {1, 30, 8, 29},
                             {11, 30, 8, 29},
                             {53, 1, 8, 44}}};
    const S_FigureArt thug{eBuild::THUG,
                           64,
                           2.0f,
                           {{1, 1, 17, 18},
                            {20, 1, 16, 27},
                            {38, 1, 8, 25},
                            {48, 1, 8, 25},
                            {1, 30, 9, 29},
                            {12, 30, 9, 29},
                            {54, 1, 9, 34}}};
    const S_FigureArt golem{eBuild::GOLEM,
                            128,
                            3.2f,
                            {{1, 1, 22, 20},
                             {25, 1, 32, 36},
                             {59, 1, 14, 36},
                             {75, 1, 14, 36},
                             {1, 40, 14, 30},
                             {17, 40, 14, 30},
                             {0, 0, 0, 0}}};

    const S_Palette hero{Rgb(238, 198, 160), Rgb(58, 36, 96),    Rgb(44, 112, 204),
                         Rgb(26, 56, 116),   Rgb(236, 184, 64),  Rgb(84, 56, 40),
                         Rgb(214, 226, 240), Rgb(140, 156, 180), Rgb(30, 20, 40)};
    // Enemy colours differ in their main and dark cloth; skin, boots, club and the rest are
    // shared.
    auto thug_palette = [](S_Rgba main, S_Rgba dark) {
        return S_Palette{Rgb(214, 160, 120), Rgb(70, 50, 40),  main,           dark, Rgb(60, 50, 40), Rgb(50, 40, 36),
                         Rgb(150, 100, 60),  Rgb(100, 64, 36), Rgb(20, 14, 20)};
    };
    // The golem's painting uses just the main, dark and eye colours, so the other entries are
    // fillers that keep the positions right.
    const S_Palette stone{Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(138, 128, 118), Rgb(86, 80, 76),   Rgb(0, 0, 0),
                          Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0),       Rgb(110, 255, 210)};

    manifest.Section("Animation data");
    manifest.Line(
        "Every figure has the parts `root`, `hip`, `body`, `head`, `arm_back`, `arm_front`, `leg_back`, "
        "`leg_front`, `weapon`, and the two collision parts `attack` (user integer 1 in the frames that "
        "strike) and `defense` (user integer 2 in every frame). Boxes are given in figure units, the "
        "figure's feet at the origin, facing +x; mirror with SpriteStudioPlayerSetReverseDrawingX.");
    manifest.Line("");
    bool ok = WriteFigure(root, "player.bin", human, {{"player", "player", hero}}, PlayerMoves(), manifest);
    ok = WriteFigure(root, "enemy.bin", thug,
                     {{"enemy_red", "enemy_red", thug_palette(Rgb(196, 52, 48), Rgb(110, 30, 34))},
                      {"enemy_green", "enemy_green", thug_palette(Rgb(64, 150, 72), Rgb(34, 84, 44))},
                      {"enemy_yellow", "enemy_yellow", thug_palette(Rgb(214, 170, 40), Rgb(120, 90, 30))}},
                     EnemyMoves(), manifest) &&
         ok;
    // The scale matches the boxes and hip shifts to the golem's size: 140 * 1.9 = 266 against a
    // rig height of 264. It has to follow if the golem's cells or unit change.
    ok = WriteFigure(root, "golem.bin", golem, {{"golem", "golem", stone}}, GolemMoves(1.9f), manifest) && ok;
    return ok;
}

}  // namespace DataBuild
