# Applies VIDMILL_SANITIZE (a comma list such as address,undefined) to everything.
if(VIDMILL_SANITIZE)
  add_compile_options(-fsanitize=${VIDMILL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${VIDMILL_SANITIZE})
endif()
