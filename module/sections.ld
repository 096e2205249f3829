/* Section layout of the module: code alone in .text, constants and the
   export directory read-only, the records writable in .data, then the
   resources and the relocations. Nothing else: no imports, no constructor
   lists, .CRT, .tls or unwind tables. Any section not named here
   would become a section of its own, which the tests of the file refuse. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
  }
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
    /* An empty import directory: the end-of-list entry alone, as the linker
       writes it for a library that imports nothing. The linker takes the
       directory's place from these symbols, as addresses relative to the
       image base. A library that imports needs the .idata sections here
       instead. */
    . = ALIGN(4);
    ".idata$2" = ABSOLUTE(. - __image_base__);
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    ".idata$4" = ABSOLUTE(. - __image_base__);
    ".idata$5" = ABSOLUTE(. - __image_base__);
    ".idata$6" = ABSOLUTE(. - __image_base__);
  }
  /* The linker fills in the export directory from the section of this name. */
  .edata BLOCK(__section_alignment__) :
  {
    *(.edata)
  }
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(SORT(.data$*))
    *(.bss)
    *(SORT(.bss$*))
    *(COMMON)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
  }
}
