# Warnings on everywhere for our own targets; third-party headers come in as
# system includes, so their warnings never show.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Wold-style-cast -Wcast-align -Woverloaded-virtual
                    -Wno-unused-parameter)
if(KQ_WERROR)
  add_compile_options(-Werror)
endif()
