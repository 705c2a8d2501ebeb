// The game's own logo animations, drawn in code as frame pictures by path
// (see Pictures): the studio mark "LogoMarca/Marca_assina_00000".."045"
// (a ring swept around a ball that pops in, then a glint), the title
// animation "LogoTitulo/Titulo_00000".."030" (three balls bounce in and
// line up over a court stripe) and "LogoBola/Bola_00000".."044" (a ball
// spinning on its seams). 256 x 256 pixels on a clear background.
#pragma once

namespace rv {

// Registers the three makers; safe to call again.
void RegisterLogoFrames();

}  // namespace rv
