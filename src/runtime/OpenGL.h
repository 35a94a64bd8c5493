// The call shape of a fixed-function graphics library without the library: the
// constants, and entry points that draw nothing and keep no state. Placement
// reaches the host only through each node's matrixForRender_. The blend factors
// carry the host material's codes, which travel unchanged in every ccBlendFunc.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/ccTypes.h"

namespace OpenGL {

// A namespace-like holder: every member is static, so no instance is needed. A platform GL header
// that defines these names as macros must not come first, since the preprocessor would replace the
// names in these declarations with numbers and the class would not compile.
class GL {
public:
    using GLenum = uint32_t;

    // Buffer bits.
    static constexpr GLenum GL_DEPTH_BUFFER_BIT = 0x100;
    // The buffer masks are separate bits, so they combine with OR into one glClear argument:
    // colour and depth give 0x4000 | 0x100 = 0x4100.
    static constexpr GLenum GL_STENCIL_BUFFER_BIT = 0x400;
    static constexpr GLenum GL_COLOR_BUFFER_BIT = 0x4000;
    // Values repeat across groups: 0 is GL_FALSE, GL_POINTS, GL_ZERO and GL_NO_ERROR alike. A
    // constant has meaning only with the parameter it is passed to, and the shared GLenum type
    // lets one from the wrong group compile.
    static constexpr GLenum GL_FALSE = 0;
    static constexpr GLenum GL_TRUE = 1;

    // Primitive modes.
    static constexpr GLenum GL_POINTS = 0;
    // Six vertices make three separate lines here, six as a closed loop and five as a strip.
    static constexpr GLenum GL_LINES = 1;
    static constexpr GLenum GL_LINE_LOOP = 2;
    static constexpr GLenum GL_LINE_STRIP = 3;
    // Six vertices make two separate triangles; a strip or a fan gets two from four, because each
    // vertex after the second adds one.
    static constexpr GLenum GL_TRIANGLES = 4;
    static constexpr GLenum GL_TRIANGLE_STRIP = 5;
    static constexpr GLenum GL_TRIANGLE_FAN = 6;

    // Depth functions.
    static constexpr GLenum GL_NEVER = 0x200;
    // The low three bits are the accepted outcomes: 1 less, 2 equal, 4 greater. GL_LEQUAL is thus
    // 0x200 + 1 + 2 = 0x203, and GL_ALWAYS has all three set.
    static constexpr GLenum GL_LESS = 0x201;
    static constexpr GLenum GL_EQUAL = 0x202;
    static constexpr GLenum GL_LEQUAL = 0x203;
    static constexpr GLenum GL_GREATER = 0x204;
    static constexpr GLenum GL_NOTEQUAL = 0x205;
    static constexpr GLenum GL_GEQUAL = 0x206;
    static constexpr GLenum GL_ALWAYS = 0x207;

    // Blend factors: the host's codes, not the library's numbers.
    static constexpr GLenum GL_ZERO = 0;
    // Zero and one are the same in the library, but the other factors differ: GL_SRC_ALPHA is
    // 0x302 there and 5 here. A raw library number in a ccBlendFunc would match no code in this
    // group.
    static constexpr GLenum GL_ONE = 1;
    static constexpr GLenum GL_DST_COLOR = 2;
    static constexpr GLenum GL_SRC_COLOR = 3;
    // An inverse is no fixed step from its factor: 2 pairs with 4, 3 with 6, 5 with 10 and 7 with
    // 8. Look it up by name rather than adding an offset.
    static constexpr GLenum GL_ONE_MINUS_DST_COLOR = 4;
    static constexpr GLenum GL_SRC_ALPHA = 5;
    static constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 6;
    static constexpr GLenum GL_DST_ALPHA = 7;
    static constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 8;
    static constexpr GLenum GL_SRC_ALPHA_SATURATE = 9;
    // With GL_SRC_ALPHA as source factor this is ordinary transparency: alpha 0.25 weighs the
    // source 0.25 and what lies behind it 0.75. With GL_ONE as source factor the colours must
    // already be multiplied by alpha, or they come out too bright.
    static constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 10;

    // Capabilities.
    static constexpr GLenum GL_POINT_SMOOTH = 0xB10;
    static constexpr GLenum GL_LINE_SMOOTH = 0xB20;
    // Turns culling on or off; which side is culled is a separate setting, queried as
    // GL_CULL_FACE_MODE.
    static constexpr GLenum GL_CULL_FACE = 0xB44;
    static constexpr GLenum GL_LIGHTING = 0xB50;
    static constexpr GLenum GL_COLOR_MATERIAL = 0xB57;
    static constexpr GLenum GL_FOG = 0xB60;
    static constexpr GLenum GL_DEPTH_TEST = 0xB71;
    static constexpr GLenum GL_STENCIL_TEST = 0xB90;
    static constexpr GLenum GL_NORMALIZE = 0xBA1;
    static constexpr GLenum GL_ALPHA_TEST = 0xBC0;
    static constexpr GLenum GL_DITHER = 0xBD0;
    static constexpr GLenum GL_BLEND = 0xBE2;
    static constexpr GLenum GL_SCISSOR_TEST = 0xC11;
    // Doubles as the target argument of glBindTexture.
    static constexpr GLenum GL_TEXTURE_2D = 0xDE1;
    static constexpr GLenum GL_MULTISAMPLE = 0x809D;

    // Client arrays.
    static constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
    // The names in this group go to glEnableClientState, not glEnable.
    static constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
    static constexpr GLenum GL_COLOR_ARRAY = 0x8076;
    static constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
    static constexpr GLenum GL_POINT_SIZE_ARRAY_OES = 0x8B9C;

    // Hints.
    static constexpr GLenum GL_DONT_CARE = 0x1100;
    static constexpr GLenum GL_FASTEST = 0x1101;
    static constexpr GLenum GL_NICEST = 0x1102;
    // From here on come the hint targets, the first argument of glHint; the three above are the
    // wishes passed second.
    static constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0xC50;
    static constexpr GLenum GL_POINT_SMOOTH_HINT = 0xC51;
    static constexpr GLenum GL_LINE_SMOOTH_HINT = 0xC52;
    static constexpr GLenum GL_FOG_HINT = 0xC54;

    // Matrix modes.
    static constexpr GLenum GL_MODELVIEW = 0x1700;
    static constexpr GLenum GL_PROJECTION = 0x1701;
    // Selects the texture matrix stack in glMatrixMode; it is not a texture target, which is
    // GL_TEXTURE_2D.
    static constexpr GLenum GL_TEXTURE = 0x1702;

    // Data types.
    static constexpr GLenum GL_BYTE = 0x1400;
    // As an index type for glDrawElements, a byte reaches only vertices 0 to 255;
    // GL_UNSIGNED_SHORT reaches 65535.
    static constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
    static constexpr GLenum GL_SHORT = 0x1402;
    static constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
    static constexpr GLenum GL_FLOAT = 0x1406;
    // Signed 16.16 fixed point: 1.5 is stored as 0x18000.
    static constexpr GLenum GL_FIXED = 0x140C;

    // Errors.
    static constexpr GLenum GL_NO_ERROR = 0;
    static constexpr GLenum GL_INVALID_ENUM = 0x500;
    static constexpr GLenum GL_INVALID_VALUE = 0x501;
    static constexpr GLenum GL_INVALID_OPERATION = 0x502;
    // The matrix calls below have empty bodies, so unbalanced pushes and pops cannot produce this
    // or the underflow code.
    static constexpr GLenum GL_STACK_OVERFLOW = 0x503;
    static constexpr GLenum GL_STACK_UNDERFLOW = 0x504;
    static constexpr GLenum GL_OUT_OF_MEMORY = 0x505;

    // Faces and shading.
    static constexpr GLenum GL_FRONT = 0x404;
    static constexpr GLenum GL_BACK = 0x405;
    // A value of its own, not a mask: GL_FRONT | GL_BACK is 0x405, which is just GL_BACK.
    static constexpr GLenum GL_FRONT_AND_BACK = 0x408;
    static constexpr GLenum GL_CW = 0x900;
    static constexpr GLenum GL_CCW = 0x901;
    static constexpr GLenum GL_FLAT = 0x1D00;
    static constexpr GLenum GL_SMOOTH = 0x1D01;

    // Textures.
    static constexpr GLenum GL_ADD = 0x104;
    static constexpr GLenum GL_REPLACE = 0x1E01;
    // Multiplies texel by vertex colour, so white leaves the texture unchanged and 0.5 halves it.
    static constexpr GLenum GL_MODULATE = 0x2100;
    static constexpr GLenum GL_DECAL = 0x2101;
    static constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
    static constexpr GLenum GL_TEXTURE_ENV = 0x2300;
    static constexpr GLenum GL_NEAREST = 0x2600;
    static constexpr GLenum GL_LINEAR = 0x2601;
    // In the four mipmap filters, bit 0 means linear within a level and bit 1 linear between
    // levels. GL_LINEAR_MIPMAP_NEAREST, 0x2701, therefore smooths inside the one nearest level,
    // and 0x2703 does both.
    static constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
    static constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
    static constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
    static constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
    // Magnification takes only GL_NEAREST or GL_LINEAR; the mipmap filters belong to
    // GL_TEXTURE_MIN_FILTER.
    static constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
    static constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
    static constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
    static constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
    static constexpr GLenum GL_REPEAT = 0x2901;
    static constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
    static constexpr GLenum GL_GENERATE_MIPMAP = 0x8191;
    static constexpr GLenum GL_COMBINE = 0x8570;
    // Further units count up from here: unit 1 is GL_TEXTURE0 + 1 = 0x84C1.
    static constexpr GLenum GL_TEXTURE0 = 0x84C0;

    // Pixel formats.
    static constexpr GLenum GL_ALPHA = 0x1906;
    static constexpr GLenum GL_RGB = 0x1907;
    static constexpr GLenum GL_RGBA = 0x1908;
    static constexpr GLenum GL_LUMINANCE = 0x1909;
    static constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;
    // This and the next two are data types for 16-bit pixels, used beside a format: GL_RGBA for
    // the first two, GL_RGB for 5_6_5. The first component takes the high bits, so opaque red is
    // 0xF00F, 0xF801 and 0xF800 in turn.
    static constexpr GLenum GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033;
    static constexpr GLenum GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034;
    static constexpr GLenum GL_UNSIGNED_SHORT_5_6_5 = 0x8363;

    // Buffers.
    static constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
    static constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
    // The two binding names ask which buffer is bound; they are not targets to bind to.
    static constexpr GLenum GL_ARRAY_BUFFER_BINDING = 0x8894;
    static constexpr GLenum GL_ELEMENT_ARRAY_BUFFER_BINDING = 0x8895;
    static constexpr GLenum GL_STATIC_DRAW = 0x88E4;
    static constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;

    // State queries.
    static constexpr GLenum GL_CURRENT_COLOR = 0xB00;
    static constexpr GLenum GL_POINT_SIZE = 0xB11;
    static constexpr GLenum GL_LINE_WIDTH = 0xB21;
    static constexpr GLenum GL_CULL_FACE_MODE = 0xB45;
    static constexpr GLenum GL_FRONT_FACE = 0xB46;
    static constexpr GLenum GL_SHADE_MODEL = 0xB54;
    static constexpr GLenum GL_DEPTH_RANGE = 0xB70;
    static constexpr GLenum GL_DEPTH_WRITEMASK = 0xB72;
    static constexpr GLenum GL_DEPTH_CLEAR_VALUE = 0xB73;
    static constexpr GLenum GL_DEPTH_FUNC = 0xB74;
    static constexpr GLenum GL_MATRIX_MODE = 0xBA0;
    static constexpr GLenum GL_VIEWPORT = 0xBA2;
    static constexpr GLenum GL_MODELVIEW_STACK_DEPTH = 0xBA3;
    static constexpr GLenum GL_PROJECTION_STACK_DEPTH = 0xBA4;
    static constexpr GLenum GL_TEXTURE_STACK_DEPTH = 0xBA5;
    // The matrix contents, as opposed to GL_MODELVIEW, which selects the stack to work on.
    static constexpr GLenum GL_MODELVIEW_MATRIX = 0xBA6;
    static constexpr GLenum GL_PROJECTION_MATRIX = 0xBA7;
    static constexpr GLenum GL_TEXTURE_MATRIX = 0xBA8;
    // This and GL_BLEND_SRC are query names, not factors. The destination has the lower number,
    // the reverse of glBlendFunc's source-first order.
    static constexpr GLenum GL_BLEND_DST = 0xBE0;
    static constexpr GLenum GL_BLEND_SRC = 0xBE1;
    static constexpr GLenum GL_SCISSOR_BOX = 0xC10;
    static constexpr GLenum GL_COLOR_CLEAR_VALUE = 0xC22;
    static constexpr GLenum GL_COLOR_WRITEMASK = 0xC23;
    // Row starts are padded to this many bytes: three GL_RGB byte pixels take 9, which alignment 4
    // rounds up to 12.
    static constexpr GLenum GL_UNPACK_ALIGNMENT = 0xCF5;
    static constexpr GLenum GL_PACK_ALIGNMENT = 0xD05;
    static constexpr GLenum GL_MAX_LIGHTS = 0xD31;
    static constexpr GLenum GL_MAX_CLIP_PLANES = 0xD32;
    static constexpr GLenum GL_MAX_TEXTURE_SIZE = 0xD33;
    static constexpr GLenum GL_MAX_MODELVIEW_STACK_DEPTH = 0xD36;
    static constexpr GLenum GL_MAX_PROJECTION_STACK_DEPTH = 0xD38;
    static constexpr GLenum GL_MAX_TEXTURE_STACK_DEPTH = 0xD39;
    static constexpr GLenum GL_MAX_VIEWPORT_DIMS = 0xD3A;
    static constexpr GLenum GL_SUBPIXEL_BITS = 0xD50;
    static constexpr GLenum GL_RED_BITS = 0xD52;
    static constexpr GLenum GL_GREEN_BITS = 0xD53;
    static constexpr GLenum GL_BLUE_BITS = 0xD54;
    static constexpr GLenum GL_ALPHA_BITS = 0xD55;
    static constexpr GLenum GL_DEPTH_BITS = 0xD56;
    static constexpr GLenum GL_STENCIL_BITS = 0xD57;
    static constexpr GLenum GL_VENDOR = 0x1F00;
    static constexpr GLenum GL_RENDERER = 0x1F01;
    static constexpr GLenum GL_VERSION = 0x1F02;
    static constexpr GLenum GL_EXTENSIONS = 0x1F03;
    static constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
    static constexpr GLenum GL_VERTEX_ARRAY_SIZE = 0x807A;
    static constexpr GLenum GL_VERTEX_ARRAY_TYPE = 0x807B;
    static constexpr GLenum GL_VERTEX_ARRAY_STRIDE = 0x807C;
    static constexpr GLenum GL_COLOR_ARRAY_SIZE = 0x8081;
    static constexpr GLenum GL_COLOR_ARRAY_TYPE = 0x8082;
    static constexpr GLenum GL_COLOR_ARRAY_STRIDE = 0x8083;
    static constexpr GLenum GL_TEXTURE_COORD_ARRAY_SIZE = 0x8088;
    static constexpr GLenum GL_TEXTURE_COORD_ARRAY_TYPE = 0x8089;
    static constexpr GLenum GL_TEXTURE_COORD_ARRAY_STRIDE = 0x808A;
    static constexpr GLenum GL_ACTIVE_TEXTURE = 0x84E0;
    static constexpr GLenum GL_CLIENT_ACTIVE_TEXTURE = 0x84E1;
    static constexpr GLenum GL_MAX_TEXTURE_UNITS = 0x84E2;

    // Entry points: none of them draws or changes anything.
    static void glPushMatrix() {}
    static void glPopMatrix() {}
    // The pointer is never read, here or in the array calls below, so it need not stay valid.
    static void glMultMatrixf(const float*) {}
    static void glTranslatef(float, float, float) {}
    static void glRotatef(float, float, float, float) {}
    static void glEnableClientState(GLenum) {}
    static void glDisableClientState(GLenum) {}
    static void glEnable(GLenum) {}
    static void glDisable(GLenum) {}
    static void glFrustumf(float, float, float, float, float, float) {}
    static void glClearColor(float, float, float, float) {}
    static void glClear(GLenum) {}
    static void glClearDepthf(float) {}
    static void glDepthFunc(GLenum) {}
    static void glHint(GLenum, GLenum) {}
    static void glMatrixMode(GLenum) {}
    static void glLoadIdentity() {}
    static void glOrthof(float, float, float, float, float, float) {}
    static void glViewport(int, int, int, int) {}
    // Both factors are ignored here; a node's blending has to travel in its ccBlendFunc.
    static void glBlendFunc(GLenum, GLenum) {}
    static void glBindTexture(GLenum, unsigned) {}
    static void glVertexPointer(int, GLenum, int, const float*) {}
    // The typed overloads let callers pass vertex structs without a cast. A bare nullptr is
    // ambiguous between them, and another vertex type needs an overload of its own.
    static void glVertexPointer(int, GLenum, int, const Scene2D::ccVertex3F*) {}
    static void glTexCoordPointer(int, GLenum, int, const float*) {}
    static void glTexCoordPointer(int, GLenum, int, const CGPoint*) {}
    // Indices come as const void*, so any index type converts without a cast; the third argument
    // would name that type.
    static void glDrawElements(GLenum, int, GLenum, const void*) {}
    static void gluPerspective(float, float, float, float) {}
    static void gluLookAt(float, float, float, float, float, float, float, float, float) {}
    // Writes to the host debug log.
    static void REPORT_ERROR(const std::string& format, const std::string& param = "");
};

}  // namespace OpenGL
